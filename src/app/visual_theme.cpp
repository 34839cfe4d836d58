#include "app/visual_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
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

// The button-face colour as the style and the desktop give it, for each
// state of the window, so it follows the user's colours.
void SetButtonFaceBackground(QWidget& widget) {
  const QPalette desktop = QApplication::palette();
  QPalette palette = widget.palette();
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, desktop.color(group, QPalette::Button));
  }
  widget.setPalette(palette);
}

}  // namespace

void ApplyVisualTheme(Form1& form) {
  const std::string path = form.Services().programFolder + std::string(kSkinFile);
  const QString skinFile = QFile::decodeName(path.c_str());
  if (!IsSkinFilePresent(skinFile)) return;

  SetButtonFaceBackground(form);
  std::vector<QWidget*> controls;
  CollectControls(form, controls);
  for (QWidget* control : controls) {
    if (TakesButtonFace(control)) SetButtonFaceBackground(*control);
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
