#pragma once

#include <string>

#include "fakes/fake_controls.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_file_system.h"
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
  FakeDialogs dialogs;
  FakeShell shell;
  FakeEventLoop eventLoop;
  platform::ErrorReport errorReport{dialogs, kTestSupportAddress};
  FakeFileList list;
  FakeProgressBar progressBar;
  FakeTextBox newExtension;
  FakeWindowPointer pointer;
  platform::Services services{settings,         files,      dialogs,     shell,        eventLoop,
                              errorReport,      list,       progressBar, newExtension, pointer,
                              "/opt/tessaline", "Tessaline"};

  FakeServices() = default;
  FakeServices(const FakeServices&) = delete;
  FakeServices& operator=(const FakeServices&) = delete;

  // The exact report a trapped handler shows for a failing step.
  static std::string Report(const std::string& description, const std::string& location, int line) {
    return platform::ErrorReport::Text(description, location, line, kTestSupportAddress);
  }
};

}  // namespace tessaline::fakes
