#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// The main window's pointer. Wait and custom show over the whole window,
// controls included; the default lets each control show its own pointer.
// Widgets inherit their parent's pointer unless they set one of their own, so
// the few that do (a text box's I-beam, the list's own pointer) are told of
// every change and step aside while the window's pointer is not the default.
class WindowPointerControl : public WindowPointer {
 public:
  explicit WindowPointerControl(QWidget* window) : m_window(window) {}

  // The hand picture for kPointerCustom; without one the custom pointer is
  // the platform's arrow.
  void SetCustomPicture(const QCursor& cursor) {
    m_custom = cursor;
    m_applied = false;
  }

  // `apply` receives the new value and the shape to show for it.
  void AddControl(std::function<void(int, const QCursor&)> apply);

  int Get() const override { return m_value; }
  void Set(int value) override;

  QCursor Shape() const;

 private:
  QPointer<QWidget> m_window;
  QCursor m_custom{Qt::ArrowCursor};
  int m_value = kPointerDefault;
  bool m_applied = false;
  std::vector<std::function<void(int, const QCursor&)>> m_controls;
};

}  // namespace tessaline::platform::qt
