#include "samples/sample_files.h"

#include <optional>
#include <vector>

#include "filelist/file_list.h"
#include "platform/files.h"
#include "platform/steps.h"
#include "samples/scramble.h"
#include "scan/add_folder.h"

namespace tessaline::samples {

namespace {

constexpr std::string_view kLocation = "in Brackwater2021/08/31.Form1.PushButton5_Click ";
// Between the entries of the sample list. A path can hold it too, so a name
// that does is left out of the list: it would come back as two entries.
constexpr char kEntrySeparator = '|';

std::string SamplesFolder(const platform::Services& services) {
  if (!services.samplesFolder.empty()) return services.samplesFolder;
  return services.programFolder + std::string(kSamplesFolder);
}

std::vector<std::string> SplitAtSeparators(const std::string& text) {
  std::vector<std::string> entries;
  if (text.empty()) return entries;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type bar = text.find(kEntrySeparator, start);
    if (bar == std::string::npos) {
      entries.push_back(text.substr(start));
      return entries;
    }
    entries.push_back(text.substr(start, bar - start));
    start = bar + 1;
  }
}

// Whether the entry names a file directly in the Samples folder. The stored
// list is only text in the user's settings: whatever else it may hold (a
// relative path, a file elsewhere, another copy's folder) is never listed,
// so it can never be renamed from here.
bool IsInSamplesFolder(std::string_view entry, std::string_view folder) {
  if (!entry.starts_with(folder)) return false;
  entry.remove_prefix(folder.size());
  if (!entry.starts_with(platform::kPathSeparator)) return false;
  while (entry.starts_with(platform::kPathSeparator)) entry.remove_prefix(1);
  return !entry.empty() && entry != "." && entry != ".." &&
         entry.find(platform::kPathSeparator) == std::string_view::npos;
}

}  // namespace

std::string SampleList(platform::Services& services) {
  const std::string folder = SamplesFolder(services);
  const std::vector<std::string> names = scan::ListFilesInFolder(services.files, folder, "*.*");
  std::string list;
  for (const std::string& name : names) {
    if (name.find(kEntrySeparator) != std::string::npos) continue;
    if (!list.empty()) list += kEntrySeparator;
    list += folder;
    list += platform::kPathSeparator;
    list += name;
  }
  return list;
}

void SaveSampleList(platform::Services& services) {
  const std::string scrambled =
      ScrambleText(SampleList(services), kScrambleKey, services.eventLoop);
  platform::WriteSetting(services.settings, kSnapshotKey, scrambled);
}

void AddSampleFiles(platform::Services& services) {
  const std::string folder = SamplesFolder(services);
  const std::optional<std::string> stored = services.settings.Read(kSnapshotKey);
  std::vector<std::string> entries;
  if (stored) {
    for (std::string& entry :
         SplitAtSeparators(UnscrambleText(*stored, kScrambleKey, services.eventLoop))) {
      if (IsInSamplesFolder(entry, folder)) entries.push_back(std::move(entry));
    }
  }
  // A list that names none of this folder's files is another copy's (another
  // program folder, or the user's own samples): this copy lists its own
  // samples, as when nothing is stored at all. An empty list is this copy's
  // finding too, and start-up lists the folder again for it.
  if (!stored || (entries.empty() && !stored->empty())) {
    entries = SplitAtSeparators(SampleList(services));
  }

  for (const std::string& entry : entries) {
    if (services.files.IsExistingFile(entry) && !filelist::ListContainsPath(services.list, entry)) {
      filelist::AddFileRow(services.list, entry);
    }
  }

  const platform::MessageAnswer answer = services.dialogs.ShowMessage(
      std::string(kOpenSamplesFolderQuestion), services.applicationTitle,
      platform::MessageButtons::YesNo, platform::MessageIcon::None);
  if (answer == platform::MessageAnswer::Yes) {
    services.shell.OpenFolder(folder + platform::kPathSeparator);
  }
}

void LoadSampleFilesCommand(platform::Services& services) {
  platform::Steps steps(services.errorReport, kLocation);
  steps.Do(100, [&] { AddSampleFiles(services); });
  steps.Do(110, [&] { services.newExtension.SetText(std::string(kSampleExtension)); });
}

}  // namespace tessaline::samples
