#include "samples/sample_files.h"

#include <optional>
#include <vector>

#include "filelist/file_list.h"
#include "platform/steps.h"
#include "samples/scramble.h"
#include "scan/add_folder.h"

namespace tessaline::samples {

namespace {

constexpr std::string_view kLocation = "in Brackwater2021/08/31.Form1.PushButton5_Click ";
constexpr char kSeparator = '|';

std::vector<std::string> SplitAtSeparators(const std::string& text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type bar = text.find(kSeparator, start);
    if (bar == std::string::npos) {
      entries.push_back(text.substr(start));
      return entries;
    }
    entries.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

std::string SamplesFolder(const platform::Services& services) {
  if (!services.samplesFolder.empty()) return services.samplesFolder;
  return services.programFolder + std::string(kSamplesFolder);
}

}  // namespace

std::string SampleList(const platform::Services& services) {
  const std::string folder = SamplesFolder(services);
  const std::vector<std::string> names = scan::ListFilesInFolder(services.files, folder, "*.*");
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += kSeparator;
    list += folder;
    list += '/';
    list += name;
  }
  return list;
}

void SaveSampleList(const platform::Services& services) {
  const std::string scrambled =
      ScrambleText(SampleList(services), kScrambleKey, services.eventLoop);
  platform::WriteSetting(services.settings, kSnapshotKey, scrambled);
}

void AddSampleFiles(const platform::Services& services) {
  const std::optional<std::string> stored = services.settings.Read(kSnapshotKey);
  const std::string list =
      stored ? UnscrambleText(*stored, kScrambleKey, services.eventLoop) : SampleList(services);

  for (const std::string& entry : SplitAtSeparators(list)) {
    if (services.files.IsExistingFile(entry) && !filelist::ListContainsPath(services.list, entry)) {
      filelist::AddFileRow(services.list, entry);
    }
  }

  const platform::MessageAnswer answer = services.dialogs.ShowMessage(
      std::string(kOpenSamplesFolderQuestion), services.applicationTitle,
      platform::MessageButtons::YesNo, platform::MessageIcon::None);
  if (answer == platform::MessageAnswer::Yes) {
    services.shell.OpenFolder(SamplesFolder(services) + "/");
  }
}

void LoadSampleFilesCommand(const platform::Services& services) {
  platform::Steps steps(services.errorReport, kLocation);
  steps.Do(100, [&] { AddSampleFiles(services); });
  steps.Do(110, [&] { services.newExtension.SetText(std::string(kSampleExtension)); });
}

}  // namespace tessaline::samples
