#include "app/application.h"

#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "app/user_samples.h"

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
  // Qt's own texts (the buttons and titles of its dialogs) follow the
  // desktop's language where Qt's translations are installed. The program's
  // own texts are not translated: they stay as designed.
  auto* qtTexts = new QTranslator(&application);
  if (qtTexts->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(qtTexts);
  } else {
    delete qtTexts;
  }
}

Form1Options OptionsForThisProgram() {
  Form1Options options;
  const QString programFolder = QCoreApplication::applicationDirPath();
  options.programFolder = QFile::encodeName(programFolder).toStdString();
  // A program folder the user may not write to is an installed copy's: the
  // samples there cannot be renamed, so the user gets a copy of their own.
  options.samplesFolder = SamplesFolderFor(options.programFolder,
                                           QFileInfo(programFolder).isWritable(), UserDataHome());
  options.supportAddress = TESSALINE_SUPPORT_ADDRESS;
  return options;
}

}  // namespace tessaline::app
