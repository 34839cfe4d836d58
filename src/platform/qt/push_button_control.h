#pragma once

#include <QPushButton>

namespace tessaline::platform::qt {

// A command button. Outside a dialog Qt presses a focused button with the
// space bar only; here Return and Enter press it too, the way space does:
// down while the key is held, clicked when it comes up.
class PushButtonControl : public QPushButton {
  Q_OBJECT

 public:
  explicit PushButtonControl(const QString& caption, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace tessaline::platform::qt
