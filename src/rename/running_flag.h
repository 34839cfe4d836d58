#pragma once

namespace tessaline::rename {

// Marks a command as under way for as long as it lives, however the command
// leaves: a click that arrives during one of its yields finds the flag set
// and does nothing, instead of starting the command again inside itself.
class RunningFlag {
 public:
  explicit RunningFlag(bool& flag) : m_flag(flag) { m_flag = true; }
  ~RunningFlag() { m_flag = false; }
  RunningFlag(const RunningFlag&) = delete;
  RunningFlag& operator=(const RunningFlag&) = delete;

 private:
  bool& m_flag;
};

}  // namespace tessaline::rename
