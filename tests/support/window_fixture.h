#pragma once

// What a window test builds the main window from. Needs tessaline_app, which
// every window test links.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_settings_store.h"
#include "fakes/fake_shell.h"
#include "platform/posix/posix_file_system.h"
#include "support/test_files.h"

namespace tessaline::testsupport {

inline constexpr char kSupportAddress[] = "help@tessaline.example";

// Which of the fixture's fakes the window gets in place of the real ones.
struct Plug {
  bool shell = false;
  bool eventLoop = false;
  // Given: the real settings store on this file instead of the fake one.
  std::string settingsFile{};
  // Given: the run journals' folder instead of the fixture's own.
  std::string journalFolder{};
};

// Fake settings and dialogs, the real file system and a program folder of
// its own in a temporary folder. The shell and the event loop are the real
// ones unless the test plugs in the fakes; the journal is the real one in a
// temporary folder. Closing the window is counted instead of ending the
// process.
class WindowFixture {
 public:
  fakes::FakeSettingsStore settings;
  fakes::FakeDialogs dialogs;
  fakes::FakeShell shell;
  fakes::FakeEventLoop eventLoop;
  platform::posix::PosixFileSystem files;
  int endProcessCalls = 0;

  WindowFixture()
      : m_programFolder(std::make_unique<QTemporaryDir>()),
        m_journalFolder(std::make_unique<QTemporaryDir>()) {}
  WindowFixture(const WindowFixture&) = delete;
  WindowFixture& operator=(const WindowFixture&) = delete;

  // Fresh fakes and a new, empty program folder. Answers whether the folder
  // could be made.
  [[nodiscard]] bool Reset() {
    settings = fakes::FakeSettingsStore();
    dialogs = fakes::FakeDialogs();
    shell = fakes::FakeShell();
    eventLoop = fakes::FakeEventLoop();
    endProcessCalls = 0;
    m_programFolder = std::make_unique<QTemporaryDir>();
    m_journalFolder = std::make_unique<QTemporaryDir>();
    return m_programFolder->isValid() && m_journalFolder->isValid();
  }

  std::string ProgramFolder() const { return PathBytes(m_programFolder->path()); }
  QString ProgramFile(const QString& relative) const { return m_programFolder->filePath(relative); }
  // The run journals' folder, inside a temporary folder of its own.
  std::string JournalFolder() const {
    return PathBytes(m_journalFolder->filePath(QStringLiteral("journal")));
  }

  app::Form1Options Options(Plug plug = {}) {
    app::Form1Options options;
    if (plug.settingsFile.empty()) options.settings = &settings;
    options.dialogs = &dialogs;
    options.files = &files;
    options.renamer = &files;
    if (plug.shell) options.shell = &shell;
    if (plug.eventLoop) options.eventLoop = &eventLoop;
    options.programFolder = ProgramFolder();
    options.supportAddress = kSupportAddress;
    options.endProcess = [this] { ++endProcessCalls; };
    // Kept as long as the fixture: a window made from these options may
    // outlive the next call.
    app::RealServices& real = *m_real.emplace_back(std::make_unique<app::RealServices>());
    real.settingsFile = plug.settingsFile;
    real.journalFolder = plug.journalFolder.empty() ? JournalFolder() : plug.journalFolder;
    return real.Complete(std::move(options));
  }

 private:
  std::vector<std::unique_ptr<app::RealServices>> m_real;
  std::unique_ptr<QTemporaryDir> m_programFolder;
  std::unique_ptr<QTemporaryDir> m_journalFolder;
};

}  // namespace tessaline::testsupport
