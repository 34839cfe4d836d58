#pragma once

// What a window test builds the main window from. Needs tessaline_app, which
// every window test links.
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <string>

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
};

// Fake settings and dialogs, the real file system and a program folder of
// its own in a temporary folder. The shell and the event loop are the real
// ones unless the test plugs in the fakes. Closing the window is counted
// instead of ending the process.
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
    options.settings = &settings;
    options.dialogs = &dialogs;
    options.files = &files;
    if (plug.shell) options.shell = &shell;
    if (plug.eventLoop) options.eventLoop = &eventLoop;
    options.programFolder = ProgramFolder();
    options.supportAddress = kSupportAddress;
    options.journalFolder = JournalFolder();
    options.endProcess = [this] { ++endProcessCalls; };
    return options;
  }

 private:
  std::unique_ptr<QTemporaryDir> m_programFolder;
  std::unique_ptr<QTemporaryDir> m_journalFolder;
};

}  // namespace tessaline::testsupport
