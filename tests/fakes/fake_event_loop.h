#pragma once

#include <cstddef>
#include <functional>

#include "platform/event_loop.h"

namespace tessaline::fakes {

// Counts yields and runs a hook inside each, which is how tests act "in the
// middle" of a command, as a user clicking during a long run would.
class FakeEventLoop : public platform::EventLoop {
 public:
  std::size_t yields = 0;
  std::function<void(std::size_t yieldNumber)> onYield;

  void Yield() override {
    ++yields;
    if (onYield) onYield(yields);
  }
};

}  // namespace tessaline::fakes
