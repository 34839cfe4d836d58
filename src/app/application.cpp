#include "app/application.h"

#include <QFile>
#include <QStyleFactory>

namespace tessaline::app {

#ifndef TESSALINE_SUPPORT_ADDRESS
#error "TESSALINE_SUPPORT_ADDRESS comes from the build settings"
#endif

void ConfigureApplication(QApplication& application) {
  QApplication::setApplicationName(QStringLiteral("tessaline-works"));
  QApplication::setOrganizationName(QStringLiteral("Quenlark"));
  QGuiApplication::setDesktopFileName(QStringLiteral("tessaline-works"));
  // One style everywhere, so the bar draws its text on the bar and the window
  // looks as designed whatever the desktop's theme.
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

Form1Options OptionsForThisProgram() {
  Form1Options options;
  options.programFolder = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  options.supportAddress = TESSALINE_SUPPORT_ADDRESS;
  return options;
}

}  // namespace tessaline::app
