#include "app/application.h"

#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QStyleFactory>
#include <QTranslator>

#include "app/user_samples.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_folder_access.h"
#include "platform/posix/posix_journal_store.h"
#include "platform/qt/qt_dialogs.h"
#include "platform/qt/qt_event_loop.h"
#include "platform/qt/qt_settings_store.h"
#include "platform/qt/qt_shell.h"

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
  // An installed copy's samples are not the user's to rename (root could),
  // so the user gets a copy of their own.
  options.samplesFolder = SamplesFolderFor(options.programFolder,
                                           IsUsersOwnCopy(options.programFolder), UserDataHome());
  options.supportAddress = TESSALINE_SUPPORT_ADDRESS;
  return options;
}

RealServices::RealServices() = default;
RealServices::~RealServices() = default;

Form1Options RealServices::Complete(Form1Options options) {
  if (!options.settings) {
    const QString file = settingsFile.empty() ? platform::qt::QtSettingsStore::DefaultFilePath()
                                              : QFile::decodeName(settingsFile.c_str());
    m_settings =
        std::make_unique<platform::qt::QtSettingsStore>(file, QStringLiteral("Tessaline Works"));
    options.settings = m_settings.get();
  }
  if (!options.files || !options.renamer)
    m_files = std::make_unique<platform::posix::PosixFileSystem>();
  if (!options.files) options.files = m_files.get();
  if (!options.renamer) options.renamer = m_files.get();
  if (!options.content) {
    m_content = std::make_unique<platform::posix::PosixFileContent>();
    options.content = m_content.get();
  }
  if (!options.dialogs) {
    auto dialogs = std::make_unique<platform::qt::QtDialogs>();
    // Modal over the window, which does not exist yet.
    options.dialogOwner = [owner = dialogs.get()](QWidget& window) { owner->SetOwner(&window); };
    m_dialogs = std::move(dialogs);
    options.dialogs = m_dialogs.get();
  }
  if (!options.shell) {
    m_shell = std::make_unique<platform::qt::QtShell>();
    options.shell = m_shell.get();
  }
  if (!options.eventLoop) {
    m_eventLoop = std::make_unique<platform::qt::QtEventLoop>();
    options.eventLoop = m_eventLoop.get();
  }
  if (!options.journal) {
    m_journal = std::make_unique<platform::posix::PosixJournalStore>(
        journalFolder.empty() ? platform::posix::DefaultJournalFolder() : journalFolder);
    options.journal = m_journal.get();
  }
  if (!options.folderAccess) {
    m_folderAccess = std::make_unique<platform::posix::PosixFolderAccess>();
    options.folderAccess = m_folderAccess.get();
  }
  return options;
}

}  // namespace tessaline::app
