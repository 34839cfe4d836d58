#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_parts.h"

namespace tessaline::platform::posix {

// The facts about one file system entry that the attribute word and the
// folder facts need.
struct EntryStatus {
  mode_t mode = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool mountRoot = false;
  bool mountRootKnown = false;  // older kernels do not say
};

// What one path is, read the way the attribute word needs it: the entry
// itself (a link stays a link) and, where it leads somewhere, the thing it
// leads to.
struct PathState {
  EntryStatus own;
  EntryStatus target;
  bool hasTarget = false;
  int targetError = 0;  // errno of following a link that leads nowhere
};

// Reads the path's state: one call for anything but a link. Trailing
// separators are ignored, so that "link/" is still seen as the link it
// names. Throws Failure when the path itself cannot be read.
PathState ReadPathState(const std::string& path);

// The same for `name` (no trailing separator) in the open folder `dirFd`, or
// for a path when `dirFd` is AT_FDCWD.
PathState ReadPathStateAt(int dirFd, const std::string& name);

// The attribute word of a path on this platform:
//   directory 16  the path leads to a folder (links followed)
//   alias 1024    the path itself is a symbolic link
//   hidden 2      its name begins with "." (other than "." and "..")
//   read-only 1   the owner may not write it
//   archive 32    every entry that is not a folder
//   system 4      a folder whose name begins with "."
// A folder whose name begins with "." holds a program's own state (.git,
// .cache, .config): it is what a hidden system folder is elsewhere, and its
// word is exactly hidden, system and directory (with alias for a link), the
// word a walk passes over, whatever its permissions.
int AttributeWord(std::string_view name, const PathState& state);

}  // namespace tessaline::platform::posix
