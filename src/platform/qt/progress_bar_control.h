#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

#include "platform/controls.h"

namespace tessaline::platform::qt {

// A progress bar that draws a text of the program's choosing on the bar.
//
// The rename run gives the bar a new value and text for every file, and
// drawing each of them would cost far more than the rename itself. While the
// bar shows progress it is therefore drawn at most 25 times a second, with
// the latest value and text; at rest (value 0) every change is drawn at
// once, so the end of a run shows immediately. The accessible name is the
// text drawn, and changes with the drawing.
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

  // Draws the latest value and text now.
  void Draw();

 private:
  void DrawSoon();

  double m_value = 0;
  std::string m_text;
  QString m_shown;
  QTimer m_drawTimer;
  QElapsedTimer m_sinceDraw;
};

}  // namespace tessaline::platform::qt
