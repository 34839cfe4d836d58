#include "filelist/add_files_command.h"

#include <vector>

#include "filelist/collapse_backslashes.h"
#include "filelist/file_list.h"
#include "platform/steps.h"

namespace tessaline::filelist {

namespace {

std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type nul = text.find('\0', start);
    parts.push_back(text.substr(start, nul - start));
    if (nul == std::string::npos) return parts;
    start = nul + 1;
  }
}

}  // namespace

void AddFilesCommand(platform::Services& services) {
  platform::Steps steps(services.errorReport, kAddFilesLocation);
  platform::OpenFileDialogSettings dialog;
  dialog.maxFileSize = kAddFilesMaxFileSize;

  steps.Do(104, [&] { dialog.fileName.clear(); });
  // [106] The dialog's behaviour flags: the Qt dialog sets its own options
  // (several files, existing files only) where it is shown.
  steps.Do(108, [&] { dialog.title = kAddFilesDialogTitle; });
  steps.Do(110, [&] { dialog.filter = kAddFilesDialogFilter; });
  std::string chosen;
  bool tooMany = false;
  steps.Do(112, [&] {
    try {
      chosen = services.dialogs.ShowOpen(dialog);
    } catch (const platform::Failure& failure) {
      if (failure.Number() != platform::kErrDialogBufferTooSmall) throw;
      tooMany = true;
    }
  });
  if (tooMany) {
    services.dialogs.ShowMessage(std::string(kTooManyFiles), services.applicationTitle,
                                 platform::MessageButtons::Ok, platform::MessageIcon::None);
    return;
  }
  if (steps.Test(114, [&] { return chosen.empty(); })) return;

  std::vector<std::string> parts;
  steps.Do(116, [&] { parts = SplitAtNul(chosen); });
  if (steps.Test(118, [&] { return parts.size() <= 1; })) {
    std::string path;
    steps.Do(120, [&] { path = parts.empty() ? std::string() : parts.front(); });
    steps.Do(122, [&] { AddFileRow(services.list, path); });
    return;
  }

  std::size_t first = 0;
  std::size_t last = 0;
  steps.Do(126, [&] { first = 1; });
  steps.Do(128, [&] { last = parts.size() - 1; });
  for (std::size_t i = first; i <= last; ++i) {
    std::string path;
    steps.Do(136, [&] { path = parts.front() + '/' + parts[i]; });
    steps.Do(138, [&] { path = CollapseBackslashes(path); });
    steps.Do(140, [&] { AddFileRow(services.list, path); });
  }
}

}  // namespace tessaline::filelist
