#pragma once

#include <cstdint>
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

// What a run records of a file it renames, so that its undo can tell that
// very file from another one found later at the same name.
struct FileLook {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  FileKind kind = FileKind::Unknown;
  // When the file was made, in nanoseconds since 1970, where the file system
  // keeps that and stamps it with this computer's clock; 0 where it does not.
  std::int64_t born = 0;
  friend bool operator==(const FileLook&, const FileLook&) = default;
};

// How a file system stamps the birth of its files, as far as a bound read
// from this computer's clock can go by it.
enum class BirthClock : std::uint8_t {
  None,  // no birth times, or ones another machine's clock stamps (a share)
  // To the nanosecond, and never earlier than a stamp the kernel handed out
  // before (BirthBounds::stamped).
  Stamped,
  // From the kernel's coarse clock (BirthBounds::ticked).
  Ticked,
  // In steps of up to two seconds (FAT and its kin): the coarse bound,
  // taken down to the step it falls in.
  Stepped,
};

// How a file system tells apart two files that had the same inode one after
// the other (a file removed, another made).
struct DeviceFacts {
  BirthClock births = BirthClock::None;
  // Files have handles (name_to_handle_at) that carry a generation number,
  // which changes when an inode is used again.
  bool handles = false;
  friend bool operator==(const DeviceFacts&, const DeviceFacts&) = default;
};

// Read when a run begins: every file born after it was born no earlier
// than these, in nanoseconds since 1970, on the file systems of each kind.
struct BirthBounds {
  std::int64_t stamped = 0;
  std::int64_t ticked = 0;
  friend bool operator==(const BirthBounds&, const BirthBounds&) = default;
};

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

  // The entry at `path` itself (a link is not followed), for a run's record
  // or undo's check. Fails with kErrPathNotFound when there is none.
  virtual FileLook Look(const std::string& path) = 0;

  // What the file system that holds the folder `folder` keeps of its files.
  virtual DeviceFacts FactsOfDevice(const std::string& folder) = 0;

  // The file system's handle of the entry at `path`, as bytes; empty where
  // the file system gives none.
  virtual std::string Handle(const std::string& path) = 0;

  // The clocks the file systems stamp files with, read now.
  virtual BirthBounds BirthBoundsNow() = 0;
};

}  // namespace tessaline::platform
