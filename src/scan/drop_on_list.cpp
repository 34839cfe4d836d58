#include "scan/drop_on_list.h"

#include "filelist/file_list.h"
#include "platform/files.h"
#include "platform/steps.h"
#include "scan/add_folder.h"

namespace tessaline::scan {

namespace {

constexpr char kEveryFile[] = "*.*";

void AddFolderTree(platform::Services& services, const std::string& folder) {
  std::vector<std::string> walkList{folder + platform::kPathSeparator};
  GetSubDirectories2016(services, walkList, true);
  // No trap of its own: a failing folder or file fails alone, and the rest
  // of the tree still comes.
  platform::Steps untrapped = platform::Steps::Untrapped();
  AddFilesOfFolders(services, walkList, kEveryFile, untrapped);
}

}  // namespace

// The drop has no error report of its own (the walk reports its own
// failures): whatever fails for one path leaves that path out and the drop
// goes on. One attribute query tells a folder from a file and, by failing, a
// path that is gone since the drag began.
void DropOnList(platform::Services& services, const std::vector<std::string>& paths) {
  for (const std::string& f : paths) {
    try {
      const int attributes = services.files.Attributes(f);
      if ((attributes & platform::kAttrDirectory) != 0) {
        AddFolderTree(services, f);
      } else {
        filelist::AddFileRow(services.list, f);
      }
    } catch (const platform::Failure&) {
    }
  }
}

}  // namespace tessaline::scan
