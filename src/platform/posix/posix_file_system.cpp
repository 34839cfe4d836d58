#include "platform/posix/posix_file_system.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/posix_attributes.h"
#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

bool PosixFileSystem::IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

int PosixFileSystem::Attributes(const std::string& path) {
  return AttributeWord(LastName(path), ReadPathState(path));
}

// Opening a file without asking to read or write it succeeds for any
// existing file, whatever its permissions; so the one thing to learn is
// whether the path leads to a regular file.
bool PosixFileSystem::IsOpenableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One read of the entry answers both questions for a plain file; only a link
// needs a second look, at what it leads to.
std::optional<int> PosixFileSystem::OpenableFileAttributes(const std::string& path) {
  PathState state;
  try {
    state = ReadPathState(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
  if (!state.hasTarget || !S_ISREG(state.target.mode)) return std::nullopt;
  return AttributeWord(LastName(path), state);
}

FolderInfo PosixFileSystem::GetFolder(const std::string& path) {
  const PathState state = ReadPathState(path);
  if (!state.hasTarget) throw FailureFromErrno(state.targetError);
  if (!S_ISDIR(state.target.mode)) throw FailureFromErrno(ENOTDIR);

  FolderInfo info;
  info.attributes = AttributeWord(LastName(path), state);
  info.identity = {state.target.device, state.target.inode};
  if (state.target.mountRootKnown) {
    info.isRoot = state.target.mountRoot;
  } else {
    // The top folder of a file system sits on another device than its
    // parent; "/" is its own parent.
    struct stat parent {};
    const std::string up = path + "/..";
    if (::stat(up.c_str(), &parent) != 0) throw FailureFromErrno(errno);
    info.isRoot = parent.st_dev != state.target.device || parent.st_ino == state.target.inode;
  }
  return info;
}

}  // namespace tessaline::platform::posix
