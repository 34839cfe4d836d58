#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

namespace tessaline::app {

// The main window's skin component. A skin is a Qt style sheet kept in a
// file; the component checks it when it is loaded and lays it over a window
// when asked. It lives on the main window as an invisible child, so it lasts
// as long as the window.
class SkinFramework : public QObject {
  Q_OBJECT

 public:
  // Apply option: the skin may paint the window's own background. A plain
  // window paints only its palette colour unless asked to draw what the
  // style sheet says.
  static constexpr int kOptionStyledBackground = 1;

  // Larger files are refused rather than read into memory.
  static constexpr qint64 kMaxSkinBytes = 1024 * 1024;

  explicit SkinFramework(QObject* parent = nullptr);

  // Reads and checks the skin in `skinFile`. `skinName` picks one skin in a
  // file that holds several; our skin files hold one, so it must be empty.
  // Fails when the file cannot be read, is not UTF-8 text, or does not parse
  // as a style sheet; a skin loaded earlier then stays loaded.
  void LoadSkin(const QString& skinFile, const QString& skinName);

  int ApplyOptions() const { return m_options; }
  void SetApplyOptions(int options) { m_options = options; }

  // Whether the window fills its background with its palette colour beneath
  // the skin, so the skin's see-through parts show that colour.
  bool FillBackground() const { return m_fillBackground; }
  void SetFillBackground(bool fill) { m_fillBackground = fill; }

  // Whether applying polishes the window and its controls at once, so the
  // skin's sizes and fonts are in force before the window is first shown.
  bool PolishNow() const { return m_polishNow; }
  void SetPolishNow(bool polish) { m_polishNow = polish; }

  // Lays the loaded skin over the window and its controls. Fails when no
  // skin is loaded.
  void ApplyWindow(QWidget& window);

  bool Loaded() const { return m_loaded; }
  const QString& StyleSheet() const { return m_styleSheet; }

 private:
  QString m_styleSheet;
  bool m_loaded = false;
  int m_options = 0;
  bool m_fillBackground = false;
  bool m_polishNow = false;
};

}  // namespace tessaline::app
