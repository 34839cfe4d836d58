#include "platform/qt/progress_bar_control.h"

#include <algorithm>
#include <cmath>

namespace tessaline::platform::qt {

namespace {

// The bar's scale is 0 to 100 in hundredths, so shares such as 1/3 draw
// where they fall rather than on whole percents.
constexpr int kScale = 100;

// A bar that moves 25 times a second looks smooth; each drawing costs about
// as much as a hundred renames, so drawing at the screen's own rate would
// make a run noticeably slower for nothing a person sees.
constexpr qint64 kDrawSpacingMs = 40;

}  // namespace

ProgressBarControl::ProgressBarControl(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100 * kScale);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setValue(0);
  m_drawTimer.setSingleShot(true);
  connect(&m_drawTimer, &QTimer::timeout, this, &ProgressBarControl::Draw);
}

void ProgressBarControl::SetValue(double value) {
  m_value = value;
  DrawSoon();
}

void ProgressBarControl::SetText(const std::string& text) {
  m_text = text;
  DrawSoon();
}

void ProgressBarControl::DrawSoon() {
  if (m_value <= 0 || !m_sinceDraw.isValid()) {
    Draw();
    return;
  }
  if (m_drawTimer.isActive()) return;
  const qint64 elapsed = m_sinceDraw.elapsed();
  if (elapsed >= kDrawSpacingMs) {
    Draw();
  } else {
    m_drawTimer.start(static_cast<int>(kDrawSpacingMs - elapsed));
  }
}

void ProgressBarControl::Draw() {
  m_drawTimer.stop();
  m_sinceDraw.start();
  const QString shown = QString::fromStdString(m_text);
  if (shown != m_shown) {
    m_shown = shown;
    // Asked for before the value is set: a new value repaints the bar at
    // once and takes this request with it, where asking afterwards would
    // draw the bar a second time.
    update();
    // Each new name is announced to assistive technology; naming what is
    // drawn keeps it at the drawing's pace rather than once per file.
    setAccessibleName(shown);
  }
  const double clamped = std::clamp(m_value, 0.0, 100.0);
  QProgressBar::setValue(static_cast<int>(std::lround(clamped * kScale)));
}

// The stock bar reads %p, %v and %m in its format as placeholders, with no
// way to escape them; a file name has to be drawn exactly as it is.
QString ProgressBarControl::text() const { return m_shown; }

}  // namespace tessaline::platform::qt
