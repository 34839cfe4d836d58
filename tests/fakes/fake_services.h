#pragma once

#include <string>

#include "fakes/fake_controls.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_journal_store.h"
#include "fakes/fake_settings_store.h"
#include "fakes/fake_shell.h"
#include "platform/error_report.h"
#include "platform/services.h"

namespace tessaline::fakes {

inline constexpr char kTestSupportAddress[] = "help@tessaline.example";

// A complete set of fakes wired into Services, for testing commands without
// a window.
struct FakeServices {
  FakeSettingsStore settings;
  FakeFileSystem files;
  FakeJournalStore journals;
  FakeDialogs dialogs;
  FakeShell shell;
  FakeEventLoop eventLoop;
  platform::ErrorReport errorReport{dialogs, kTestSupportAddress};
  FakeFileList list;
  FakeProgressBar progressBar;
  FakeTextBox newExtension;
  FakeWindowPointer pointer;
  platform::Services services{
      settings,         files,       files, journals,    dialogs,      shell,
      eventLoop,        errorReport, list,  progressBar, newExtension, pointer,
      "/opt/tessaline", "Tessaline"};

  FakeServices() = default;
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  // The exact report a trapped handler shows for a failing step.
  static std::string Report(const std::string& description, const std::string& location, int line) {
    return platform::ErrorReport::Text(description, location, line, kTestSupportAddress);
  }
};

// `services` with other parts in place of its own file system, renamer and
// file list.
inline platform::Services With(const platform::Services& s, platform::FileSystem& files,
                               platform::Renamer& renamer, platform::FileListControl& list) {
  return {s.settings,
          files,
          renamer,
          s.journals,
          s.dialogs,
          s.shell,
          s.eventLoop,
          s.errorReport,
          list,
          s.progressBar,
          s.newExtension,
          s.pointer,
          s.programFolder,
          s.applicationTitle,
          s.samplesFolder};
}

}  // namespace tessaline::fakes
