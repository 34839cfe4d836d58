#include "platform/qt/modal_over_owner.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWindow>

namespace tessaline::platform::qt {

namespace {

bool OnWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// What a user does to a window: everything a modal dialog keeps from the
// windows it blocks.
bool IsUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
    case QEvent::HoverLeave:
      return true;
    default:
      return false;
  }
}

// Holds back the user's input to one window while it lives, and brings the
// dialog forward when that window is activated instead.
class HeldInput : public QObject {
 public:
  HeldInput(QWidget& window, QDialog& dialog) : m_window(&window), m_dialog(&dialog) {
    qApp->installEventFilter(this);
  }
  ~HeldInput() override { qApp->removeEventFilter(this); }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate && watched == m_window && m_dialog) {
      m_dialog->activateWindow();
      m_dialog->raise();
      return false;
    }
    return IsUserInput(event->type()) && Held(watched);
  }

 private:
  bool Held(QObject* watched) const {
    if (!m_window) return false;
    if (const auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() == m_window;
    if (const auto* window = qobject_cast<QWindow*>(watched)) {
      return window == m_window->windowHandle();
    }
    // A shortcut goes to its action, not to a widget.
    if (const auto* action = qobject_cast<QAction*>(watched)) {
      for (const QObject* object : action->associatedObjects()) {
        const auto* widget = qobject_cast<const QWidget*>(object);
        if (widget && widget->window() == m_window) return true;
      }
    }
    return false;
  }

  QPointer<QWidget> m_window;
  QPointer<QDialog> m_dialog;
};

}  // namespace

int ExecModalOver(QDialog& dialog, QWidget* owner) {
  if (!owner || !OnWayland()) return dialog.exec();
  dialog.setWindowModality(Qt::NonModal);
  HeldInput held(*owner->window(), dialog);
  QEventLoop loop;
  QObject::connect(&dialog, &QDialog::finished, &loop, &QEventLoop::quit);
  dialog.setResult(0);
  dialog.show();
  if (dialog.isVisible()) loop.exec(QEventLoop::DialogExec);
  return dialog.result();
}

}  // namespace tessaline::platform::qt
