#pragma once

#include <QApplication>
#include <memory>
#include <string>

#include "app/form1.h"
#include "platform/posix/posix_file_content.h"
#include "platform/posix/posix_file_system.h"

namespace tessaline::app {

// Process-wide set-up shared by the program and its window tests.
void ConfigureApplication(QApplication& application);

// The real program: its own folder, the user's settings file, and the
// Samples folder it uses (the user's own copy when it is installed).
Form1Options OptionsForThisProgram();

// The real implementations the window runs on: settings file, file system,
// dialogs, shell, event loop and journal. It must outlive the window it
// serves.
class RealServices {
 public:
  // Where the settings and the run journals are kept; empty: the user's own.
  std::string settingsFile;
  std::string journalFolder;

  RealServices();
  RealServices(const RealServices&) = delete;
  RealServices& operator=(const RealServices&) = delete;
  ~RealServices();

  // `options` with each service it leaves empty filled with a real one that
  // this object owns.
  Form1Options Complete(Form1Options options);

 private:
  std::unique_ptr<platform::SettingsStore> m_settings;
  std::unique_ptr<platform::posix::PosixFileSystem> m_files;
  std::unique_ptr<platform::posix::PosixFileContent> m_content;
  std::unique_ptr<platform::Dialogs> m_dialogs;
  std::unique_ptr<platform::Shell> m_shell;
  std::unique_ptr<platform::EventLoop> m_eventLoop;
  std::unique_ptr<platform::JournalStore> m_journal;
  std::unique_ptr<platform::FolderAccess> m_folderAccess;
};

}  // namespace tessaline::app
