#include "app/visual_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/form1.h"
#include "app/skin_framework.h"

namespace tessaline::app {

namespace {

// A folder, a broken link or a device of that name is no skin. Hidden files
// are marked by their name on this platform, so "o.cjs" is never hidden.
bool IsSkinFilePresent(const QString& path) { return QFileInfo(path).isFile(); }

// The window's controls in their order: those placed on the window, and
// those placed inside a frame on it. The inner parts of a control (a list's
// scroll bars, a box's button) are not controls of the window.
void CollectControls(QWidget& container, std::vector<QWidget*>& controls) {
  for (QWidget* control : container.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (control->isWindow()) continue;
    controls.push_back(control);
    if (qobject_cast<QGroupBox*>(control)) CollectControls(*control, controls);
  }
}

bool TakesButtonFace(const QWidget* control) {
  return qobject_cast<const QRadioButton*>(control) || qobject_cast<const QCheckBox*>(control) ||
         qobject_cast<const QGroupBox*>(control) || qobject_cast<const QLabel*>(control);
}

constexpr QPalette::ColorGroup kColourGroups[] = {QPalette::Active, QPalette::Inactive,
                                                  QPalette::Disabled};

double RelativeLuminance(const QColor& colour) {
  const auto linear = [](float channel) {
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// A plain surface's background in every state of the window, and captions
// that read on it: the desktop's colour for such text where it reads.
template <typename Background>
void SetSurface(QWidget& surface, Background background, QPalette::ColorRole desktopText) {
  const QPalette desktop = QApplication::palette(&surface);
  QPalette palette = surface.palette();
  for (const QPalette::ColorGroup group : kColourGroups) {
    const QColor colour = background(desktop, group);
    palette.setColor(group, QPalette::Window, colour);
    palette.setColor(group, QPalette::WindowText,
                     CaptionColourOn(colour, desktop.color(group, desktopText)));
  }
  surface.setPalette(palette);
}

}  // namespace

double ContrastRatio(const QColor& first, const QColor& second) {
  const double a = RelativeLuminance(first);
  const double b = RelativeLuminance(second);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor CaptionColourOn(const QColor& background, const QColor& preferred) {
  if (ContrastRatio(background, preferred) >= kLeastCaptionContrast) return preferred;
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

void SetWhiteSurface(QWidget& surface) {
  SetSurface(
      surface, [](const QPalette&, QPalette::ColorGroup) { return QColor(Qt::white); },
      QPalette::WindowText);
}

// The button-face colour as the style and the desktop give it, for each
// state of the window, so it follows the user's colours; the desktop pairs
// it with its button text.
void SetButtonFaceSurface(QWidget& surface) {
  SetSurface(
      surface,
      [](const QPalette& desktop, QPalette::ColorGroup group) {
        return desktop.color(group, QPalette::Button);
      },
      QPalette::ButtonText);
}

void KeepDesktopColours(QWidget& control) {
  const QPalette desktop = QApplication::palette(&control);
  QPalette palette = control.palette();
  for (const QPalette::ColorGroup group : kColourGroups) {
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::WindowText}) {
      palette.setColor(group, role, desktop.color(group, role));
    }
  }
  control.setPalette(palette);
}

void ApplyVisualTheme(Form1& form) {
  const std::string path = form.Services().programFolder + std::string(kSkinFile);
  const QString skinFile = QFile::decodeName(path.c_str());
  if (!IsSkinFilePresent(skinFile)) return;

  SetButtonFaceSurface(form);
  std::vector<QWidget*> controls;
  CollectControls(form, controls);
  for (QWidget* control : controls) {
    if (TakesButtonFace(control)) SetButtonFaceSurface(*control);
  }

  auto* skin = form.findChild<SkinFramework*>(QStringLiteral("SkinFramework1"));
  if (!skin) {
    skin = new SkinFramework(&form);
    skin->setObjectName(QStringLiteral("SkinFramework1"));
  }
  skin->LoadSkin(skinFile, QString());
  skin->SetApplyOptions(skin->ApplyOptions() | SkinFramework::kOptionStyledBackground);
  skin->SetFillBackground(true);
  skin->SetPolishNow(true);
  skin->ApplyWindow(form);
}

}  // namespace tessaline::app
