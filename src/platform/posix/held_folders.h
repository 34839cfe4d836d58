#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/posix/posix_attributes.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/unique_fd.h"

namespace tessaline::platform::posix {

// One reading of a folder: every entry but "." and ".." with the type the
// listing gave it, and how the reading ended.
struct FolderReading {
  std::string names;  // each name followed by its NUL
  std::vector<unsigned char> types;
  std::vector<std::uint64_t> inodes;
  int openError = 0;  // errno when the folder did not open
  int readError = 0;  // errno when the listing failed part-way

  // Calls `visit(name, type)` for each entry read, then fails as the
  // reading failed part-way, if it did.
  template <class Visit>
  void ForEach(Visit&& visit) const {
    ForEachWithInode(
        [&](const char* name, unsigned char type, std::uint64_t) { visit(name, type); });
  }

  // The same with each entry's inode: `visit(name, type, inode)`.
  template <class Visit>
  void ForEachWithInode(Visit&& visit) const {
    const char* name = names.data();
    for (std::size_t i = 0; i < types.size(); ++i) {
      visit(name, types[i], inodes[i]);
      name += std::strlen(name) + 1;
    }
    if (readError != 0) throw FailureFromErrno(readError);
  }
};

// What a PosixFileSystem keeps of its folders while they are held.
class HeldFolders {
 public:
  HeldFolders() = default;
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;

  // Readings by folder, a trailing separator ignored.
  std::unordered_map<std::string, std::shared_ptr<const FolderReading>> readings;

  // The state first read of a path, trailing separators ignored; null when
  // none has been read yet.
  const PathState* KnownState(std::string_view path) const;
  void KeepState(std::string_view path, const PathState& state);

  // Everything read so far, as after a change on the disk.
  void Forget() {
    // Clearing sweeps every bucket even of an empty table; a run renames
    // once per file.
    if (!readings.empty()) readings.clear();
    if (!m_states.empty()) m_states.clear();
  }

  // An open handle on `folder` for renames within it, or -1 when it does
  // not open. The last folder asked for stays open until another is.
  int RenameFolder(std::string_view folder);

 private:
  std::unordered_map<std::string, PathState> m_states;
  std::string m_renameFolder;
  UniqueFd m_renameFd;
};

}  // namespace tessaline::platform::posix
