#pragma once

namespace tessaline::platform {

// Long loops hand control back to the window once per item, so it keeps
// painting and other handlers can run in the middle of a command.
class EventLoop {
 public:
  virtual ~EventLoop() = default;
  virtual void Yield() = 0;

  // Whether the last Yield handed control over, so that other handlers may
  // have run and moved files or folders the caller holds. A loop that cannot
  // tell answers true.
  virtual bool HandedOver() const { return true; }
};

}  // namespace tessaline::platform
