#include "platform/qt/window_pointer_control.h"

namespace tessaline::platform::qt {

void WindowPointerControl::AddControl(std::function<void(int, const QCursor&)> apply) {
  apply(m_value, Shape());
  m_controls.push_back(std::move(apply));
}

QCursor WindowPointerControl::Shape() const {
  switch (m_value) {
    case kPointerWait:
      return QCursor(Qt::WaitCursor);
    case kPointerCustom:
      return m_custom;
    default:
      return QCursor(Qt::ArrowCursor);
  }
}

void WindowPointerControl::Set(int value) {
  // The rename run sets the wait pointer once per row; telling every widget
  // again each time would cost a cursor change per file for nothing.
  if (value == m_value && m_applied) return;
  m_value = value;
  m_applied = true;
  const QCursor shape = Shape();
  if (m_window) {
    if (value == kPointerDefault) {
      m_window->unsetCursor();
    } else {
      m_window->setCursor(shape);
    }
  }
  for (const auto& apply : m_controls) apply(value, shape);
}

}  // namespace tessaline::platform::qt
