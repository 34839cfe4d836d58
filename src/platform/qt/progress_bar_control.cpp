#include "platform/qt/progress_bar_control.h"

#include <algorithm>
#include <cmath>

namespace tessaline::platform::qt {

namespace {

// The bar's scale is 0 to 100 in hundredths, so shares such as 1/3 draw
// where they fall rather than on whole percents.
constexpr int kScale = 100;

}  // namespace

ProgressBarControl::ProgressBarControl(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100 * kScale);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
  setValue(0);
}

void ProgressBarControl::SetValue(double value) {
  m_value = value;
  const double clamped = std::clamp(value, 0.0, 100.0);
  QProgressBar::setValue(static_cast<int>(std::lround(clamped * kScale)));
}

void ProgressBarControl::SetText(const std::string& text) {
  m_text = text;
  m_shown = QString::fromStdString(text);
  setAccessibleName(m_shown);
  update();
}

// The stock bar reads %p, %v and %m in its format as placeholders, with no
// way to escape them; a file name has to be drawn exactly as it is.
QString ProgressBarControl::text() const { return m_shown; }

}  // namespace tessaline::platform::qt
