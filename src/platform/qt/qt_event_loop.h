#pragma once

#include "platform/event_loop.h"

namespace tessaline::platform::qt {

class QtEventLoop : public EventLoop {
 public:
  void Yield() override;
};

}  // namespace tessaline::platform::qt
