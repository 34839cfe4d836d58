#include "platform/qt/push_button_control.h"

#include <QKeyEvent>

namespace tessaline::platform::qt {

namespace {

bool IsReturnKey(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// The same key stroke as the space bar, which the button already answers.
QKeyEvent AsSpace(const QKeyEvent& event) {
  return QKeyEvent(event.type(), Qt::Key_Space, event.modifiers(), QStringLiteral(" "),
                   event.isAutoRepeat(), static_cast<quint16>(event.count()));
}

}  // namespace

PushButtonControl::PushButtonControl(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {}

void PushButtonControl::keyPressEvent(QKeyEvent* event) {
  if (!IsReturnKey(*event)) {
    QPushButton::keyPressEvent(event);
    return;
  }
  QKeyEvent space = AsSpace(*event);
  QPushButton::keyPressEvent(&space);
  event->setAccepted(space.isAccepted());
}

void PushButtonControl::keyReleaseEvent(QKeyEvent* event) {
  if (!IsReturnKey(*event)) {
    QPushButton::keyReleaseEvent(event);
    return;
  }
  QKeyEvent space = AsSpace(*event);
  QPushButton::keyReleaseEvent(&space);
  event->setAccepted(space.isAccepted());
}

}  // namespace tessaline::platform::qt
