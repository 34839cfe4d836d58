#pragma once

#include <string>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/error_report.h"
#include "platform/event_loop.h"
#include "platform/files.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"
#include "platform/settings_store.h"
#include "platform/shell.h"

namespace tessaline::platform {

// Everything a command may use, handed to it by reference. The main window
// builds one from the real implementations; tests build one from fakes.
struct Services {
  SettingsStore& settings;
  FileSystem& files;
  // Every rename a command makes goes through it.
  Renamer& renamer;
  // Where rename runs keep the journals that undo reads.
  JournalStore& journals;
  Dialogs& dialogs;
  Shell& shell;
  EventLoop& eventLoop;
  ErrorReport& errorReport;
  FileListControl& list;
  ProgressBar& progressBar;
  TextBox& newExtension;
  WindowPointer& pointer;
  std::string programFolder;     // no trailing separator
  std::string applicationTitle;  // title of plain messages and prompts
  // The folder the sample commands list, store and open; empty: the Samples
  // folder beside the program.
  std::string samplesFolder{};
};

}  // namespace tessaline::platform
