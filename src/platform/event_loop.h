#pragma once

namespace tessaline::platform {

// Long loops hand control back to the window once per item, so it keeps
// painting and other handlers can run in the middle of a command.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void Yield() = 0;
};

}  // namespace tessaline::platform
