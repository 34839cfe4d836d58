#include "scan/add_folder.h"

namespace tessaline::scan {

// The walk arrives with the folder scanning work.
void GetSubDirectories2016(const platform::Services&, std::vector<std::string>&, bool) {}

std::vector<std::string> ListFilesInFolder(platform::FileSystem&, const std::string&,
                                           const std::string&) {
  return {};
}

void AddFoundFile(const platform::Services&, const std::string&, const std::string&,
                  platform::Steps&) {}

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

bool HasUnsafeChars(const std::string&) { return false; }

}  // namespace tessaline::scan
