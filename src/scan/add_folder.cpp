#include "scan/add_folder.h"

#include "filelist/collapse_backslashes.h"
#include "filelist/file_list.h"
#include "platform/files.h"
#include "platform/narrow_code.h"
#include "platform/path_parts.h"
#include "scan/name_order.h"

namespace tessaline::scan {

std::vector<std::string> ListFilesInFolder(platform::FileSystem& files, const std::string& folder,
                                           const std::string& pattern,
                                           platform::EventLoop* eventLoop) {
  std::string prefix = folder;
  platform::EndWithSeparator(prefix);
  std::vector<std::string> names;
  files.ListOpenableFiles(prefix, pattern, [&](const std::string& name, platform::AttributeBounds) {
    names.push_back(name);
    if (eventLoop) eventLoop->Yield();
  });
  return names;
}

void AddFilesOfFolders(platform::Services& services, const std::vector<std::string>& folders,
                       const std::string& pattern, platform::Steps& steps) {
  // Untrapped, a failure reaches the catches below: the folder or the file
  // that failed is left out. Trapped, the steps have reported it already.
  for (std::size_t entry = 0; steps.Test(120, [&] { return entry < folders.size(); });
       steps.Do(136, [&] { ++entry; })) {
    std::string current;
    steps.Do(122, [&] {
      current = folders[entry];
      current.pop_back();
    });
    std::vector<std::string> names;
    try {
      steps.Do(124, [&] {
        names = ListFilesInFolder(services.files, current, pattern, &services.eventLoop);
        SortByName(names, &services.eventLoop);
      });
    } catch (const platform::Failure&) {
      continue;
    }
    for (std::size_t i = 0; steps.Test(126, [&] { return i < names.size(); });
         steps.Do(136, [&] { ++i; })) {
      services.eventLoop.Yield();
      try {
        AddFoundFile(services, current, names[i], steps);
      } catch (const platform::Failure&) {
      }
    }
  }
}

void AddFoundFile(platform::Services& services, const std::string& folder, const std::string& name,
                  platform::Steps& steps) {
  if (!steps.Test(128, [&] { return !IsLeftOutName(name); })) return;
  std::string path;
  steps.Do(130, [&] {
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += platform::kPathSeparator;
    path += name;
  });
  // The open test and the attribute test share one look at the file. When
  // the look fails in a trapped caller, the report has been shown and the
  // file goes on to the list, as after any failed test.
  if (!steps.Test(134,
                  [&] { return LookAtFoundFile(services.files, path) == FoundFile::Admitted; })) {
    return;
  }
  steps.Do(134, [&] { filelist::AddFileRow(services.list, filelist::CollapseBackslashes(path)); });
}

bool IsFolder(platform::FileSystem& files, const std::string& path) {
  try {
    return (files.Attributes(path) & platform::kAttrDirectory) != 0;
  } catch (const platform::Failure&) {
    return false;
  }
}

bool IsFolder(platform::FolderProbe& probe, const std::string& path) {
  try {
    return (probe.Attributes(path) & platform::kAttrDirectory) != 0;
  } catch (const platform::Failure&) {
    return false;
  }
}

// Control characters, the C1 range and "?" (which also stands for any byte
// the name cannot represent) make a name unsafe; letters of any script are
// fine.
bool HasUnsafeChars(const std::string& name) {
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t code = platform::NextNarrowCode(name, pos);
    if (code < 32 || (code >= 127 && code <= 159) || code == U'?') return true;
  }
  return false;
}

}  // namespace tessaline::scan
