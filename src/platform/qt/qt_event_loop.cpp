#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>

namespace tessaline::platform::qt {

void QtEventLoop::Yield() {
  m_handedOver = m_now() >= m_nextHandOver;
  if (!m_handedOver) return;
  QCoreApplication::processEvents();
  // A handler that ran meanwhile may have yielded itself, and its last yield
  // may not have handed over: this yield did all the same.
  m_handedOver = true;
  // Counted from the end of the pass: a pass that ran a long handler (a
  // dialog, another command) is not followed straight away by another.
  m_nextHandOver = m_now() + kSpacing;
}

}  // namespace tessaline::platform::qt
