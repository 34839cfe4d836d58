#pragma once

#include <QProgressBar>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// A progress bar that draws a text of the program's choosing on the bar.
class ProgressBarControl : public QProgressBar, public ProgressBar {
  Q_OBJECT

 public:
  explicit ProgressBarControl(QWidget* parent = nullptr);

  void SetValue(double value) override;
  void SetText(const std::string& text) override;
  double Value() const override { return m_value; }
  std::string Text() const override { return m_text; }

  // What the bar draws: the text as given, never read as a format.
  QString text() const override;

 private:
  double m_value = 0;
  std::string m_text;
  QString m_shown;
};

}  // namespace tessaline::platform::qt
