#include "scan/add_folder.h"

#include "filelist/collapse_backslashes.h"
#include "filelist/file_list.h"
#include "platform/narrow_code.h"

namespace tessaline::scan {

namespace {

constexpr char kSeparator = '/';
// A found file with exactly these bits is a hidden file the system keeps
// for itself; any other mix of bits, hidden ones included, is the user's.
constexpr int kHiddenArchive = platform::kAttrHidden | platform::kAttrArchive;

}  // namespace

std::vector<std::string> ListFilesInFolder(platform::FileSystem& files, const std::string& folder,
                                           const std::string& pattern) {
  std::string prefix = folder;
  if (prefix.empty() || prefix.back() != kSeparator) prefix += kSeparator;
  std::vector<std::string> names;
  files.ListOpenableFiles(prefix, pattern, [&](const std::string& name) { names.push_back(name); });
  return names;
}

void AddFoundFile(const platform::Services& services, const std::string& folder,
                  const std::string& name, platform::Steps& steps) {
  if (!steps.Test(128, [&] { return !name.starts_with('~'); })) return;
  std::string path;
  steps.Do(130, [&] {
    path.reserve(folder.size() + 1 + name.size());
    path += folder;
    path += kSeparator;
    path += name;
  });
  // The open test and the attribute test share one look at the file. When
  // the look fails in a trapped caller, the report has been shown and the
  // file goes on to the list, as after any failed test.
  std::optional<int> attributes;
  if (!steps.Test(134, [&] {
        attributes = services.files.OpenableFileAttributes(path);
        return attributes.has_value();
      })) {
    return;
  }
  if (!steps.Test(134, [&] { return !attributes || *attributes != kHiddenArchive; })) return;
  steps.Do(134, [&] { filelist::AddFileRow(services.list, filelist::CollapseBackslashes(path)); });
}

bool IsFolder(platform::FileSystem& files, const std::string& path) {
  try {
    return (files.Attributes(path) & platform::kAttrDirectory) != 0;
  } catch (...) {
    return false;
  }
}

bool IsOpenableFile(platform::FileSystem& files, const std::string& path) {
  return files.IsOpenableFile(path);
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
