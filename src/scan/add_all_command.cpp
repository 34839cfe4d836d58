/*
 * Runs Add All Files In Folder as numbered steps of one Steps bound to kLocation. It asks for an
 * extension, offering the stored one, then for a folder, starting at the last one, and stores each
 * answer under its setting. The folder's tree is then walked by GetSubDirectories2016, and its
 * matching files are listed by AddFilesOfFolders with the same steps, under the wait pointer.
 */
#include "scan/add_all_command.h"

#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/files.h"
#include "platform/steps.h"
#include "scan/add_folder.h"

namespace tessaline::scan {

namespace {
constexpr std::string_view kLocation = "in Brackwater2021/08/31.Form1.PushButton4_Click ";
}  // namespace

void AddAllFilesInFolder(platform::Services& services) {
  platform::Steps steps(services.errorReport, kLocation);
  platform::SettingsStore& settings = services.settings;

  std::string extension;
  steps.Do(100, [&] {
    const std::string stored = platform::ReadSetting(settings, kExtensionKey, kDefaultExtension);
    extension =
        services.dialogs.InputBox(std::string(kExtensionPrompt), services.applicationTitle, stored);
  });
  if (steps.Test(100, [&] { return !extension.empty(); })) {
    steps.Do(100, [&] { platform::WriteSetting(settings, kExtensionKey, extension); });
  }
  // An empty answer ends the command and leaves the stored extension as it was.
  if (steps.Test(102, [&] { return extension.empty(); })) return;
  steps.Do(104, [&] { platform::WriteSetting(settings, kExtensionKey, extension); });

  std::string folder;
  steps.Do(106, [&] {
    const std::string lastFolder = platform::ReadSetting(settings, kLastFolderKey);
    folder = services.dialogs.BrowseForFolder(std::string(kFolderPrompt), lastFolder);
  });
  if (steps.Test(108, [&] { return folder.empty(); })) return;
  // [333] The folder is remembered for the next run.
  steps.Do(334, [&] { platform::WriteSetting(settings, kLastFolderKey, folder); });

  steps.Do(114, [&] { services.pointer.Set(platform::kPointerWait); });
  std::vector<std::string> folders;
  // Each walk entry must end in the separator; AddFilesOfFolders drops that last character again
  // to get the folder.
  steps.Do(116, [&] { folders.push_back(folder + platform::kPathSeparator); });
  steps.Do(118, [&] { GetSubDirectories2016(services, folders, true); });

  // The extension becomes the wildcard: txt gives *.txt, and the default * gives *.*.
  AddFilesOfFolders(services, folders, "*." + extension, steps);
  steps.Do(138, [&] { services.pointer.Set(platform::kPointerDefault); });
}

}  // namespace tessaline::scan
