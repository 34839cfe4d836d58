#pragma once

#include <chrono>

#include "platform/event_loop.h"

namespace tessaline::platform::qt {

// Hands control to Qt's event loop. A pass through it asks the window system
// for news every time, about a microsecond even when there is none; a loop
// that yields once per file would spend more on that than on the files. So a
// yield hands over at most once per millisecond, far below what a person can
// notice, and costs a clock reading otherwise.
class QtEventLoop : public EventLoop {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = Clock::time_point (*)();
  static constexpr Clock::duration kSpacing = std::chrono::milliseconds(1);

  // `now` is the clock the spacing is measured with; tests give their own.
  explicit QtEventLoop(Now now = &Clock::now) : m_now(now) {}

  void Yield() override;
  bool HandedOver() const override { return m_handedOver; }

 private:
  Now m_now;
  Clock::time_point m_nextHandOver{};
  bool m_handedOver = false;
};

}  // namespace tessaline::platform::qt
