#include "platform/posix/posix_attributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

namespace {

// statx answers in the same call whether the folder is the top of a mount,
// which spares a second look at its parent.
bool ReadEntry(int dirFd, const std::string& path, int flags, EntryStatus& status) {
  struct statx info {};
  if (::statx(dirFd, path.c_str(), flags, STATX_TYPE | STATX_MODE | STATX_INO, &info) != 0) {
    return false;
  }
  status.mode = info.stx_mode;
  status.device = makedev(info.stx_dev_major, info.stx_dev_minor);  // as stat gives it
  status.inode = info.stx_ino;
  status.mountRootKnown = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0;
  status.mountRoot = (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return true;
}

}  // namespace

PathState ReadPathState(const std::string& path) {
  return ReadPathStateAt(AT_FDCWD, std::string(WithoutTrailingSeparators(path)));
}

PathState ReadPathStateAt(int dirFd, const std::string& name) {
  PathState state;
  if (!ReadEntry(dirFd, name, AT_SYMLINK_NOFOLLOW, state.own)) throw FailureFromErrno(errno);
  if (!S_ISLNK(state.own.mode)) {
    state.target = state.own;
    state.hasTarget = true;
  } else if (ReadEntry(dirFd, name, 0, state.target)) {
    state.hasTarget = true;
  } else {
    state.targetError = errno;
  }
  return state;
}

int AttributeWord(std::string_view name, const PathState& state) {
  int word = 0;
  const bool folder = state.hasTarget && S_ISDIR(state.target.mode);
  if (folder) {
    word |= kAttrDirectory;
  } else {
    word |= kAttrArchive;
  }
  if (S_ISLNK(state.own.mode)) word |= kAttrAlias;
  if (IsHiddenName(name)) {
    word |= kAttrHidden;
    if (folder) return word | kAttrSystem;
  }
  // A link's own permission bits mean nothing; what it leads to decides.
  const mode_t permissions = state.hasTarget ? state.target.mode : state.own.mode;
  if ((permissions & S_IWUSR) == 0) word |= kAttrReadOnly;
  return word;
}

}  // namespace tessaline::platform::posix
