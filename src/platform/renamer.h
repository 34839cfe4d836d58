#pragma once

#include <functional>
#include <string>

#include "platform/files.h"

namespace tessaline::platform {

// Hears of a temporary name a rename is about to give a file on its way to
// the new name, before the file takes it.
using TemporaryNameNotice = std::function<void(const std::string& temporaryPath)>;

// A temporary name is the file's own name followed by this and a number, or,
// where that would be too long for the file system, this marker without its
// dot and a number alone, in the file's folder.
inline constexpr char kCaseChangeMarker[] = ".tessaline-case-";

// The one way the program changes the disk: renaming a file. Paths as in
// FileSystem; a method that fails throws Failure.
class Renamer {
 public:
  virtual ~Renamer() = default;

  // Gives the file at `from` the name `to`. Never replaces an existing file:
  // when `to` names another existing file the call fails and both files stay
  // as they were. When `to` leads to the very file at `from` (a change of
  // letter case on a file system that ignores case, photo.JPG to photo.jpg),
  // that is a rename, not a clash: the file passes through a temporary name
  // in its folder, and `notice` (which may be empty) hears of it before the
  // file takes it, so that a record of the rename can still find the file
  // should the process end between the two steps.
  virtual void Rename(const std::string& from, const std::string& to,
                      const TemporaryNameNotice& notice) = 0;

  // What identifies the entry at `path` itself (a link is not followed).
  // Fails with kErrPathNotFound when there is none.
  virtual FileIdentity Identify(const std::string& path) = 0;
};

}  // namespace tessaline::platform
