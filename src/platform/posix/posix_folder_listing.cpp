#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/narrow_code.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/wildcard_match.h"

namespace tessaline::platform::posix {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using Directory = std::unique_ptr<DIR, DirCloser>;

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Calls `visit` for every entry but "." and "..". The entry is only valid
// during the call.
template <class Visit>
void ForEachEntry(DIR* dir, Visit&& visit) {
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) {
      if (errno != 0) throw FailureFromErrno(errno);
      return;
    }
    if (!IsDotOrDotDot(entry->d_name)) visit(*entry);
  }
}

// Whether an entry leads to a folder, following links. The directory entry's
// type answers for everything but links and file systems that leave the type
// open, so most entries cost no extra call.
bool MayBeFolder(const dirent& entry) {
  return entry.d_type == DT_DIR || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
}

bool IsLink(int dirFd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_LNK;
  struct stat own {};
  return ::fstatat(dirFd, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode);
}

bool LeadsToFolder(int dirFd, const dirent& entry, struct stat& target) {
  return ::fstatat(dirFd, entry.d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
}

}  // namespace

void PosixFileSystem::ListSubFolders(const std::string& path,
                                     const std::function<void(const SubFolder&)>& visit) {
  Directory dir(::opendir(path.c_str()));
  if (!dir) throw FailureFromErrno(errno);
  const int dirFd = ::dirfd(dir.get());
  ForEachEntry(dir.get(), [&](const dirent& entry) {
    if (!MayBeFolder(entry)) return;
    // The folder's own identity, links and mount points followed, so that a
    // walk can tell when it has come back to a folder it is inside.
    struct stat target {};
    if (!LeadsToFolder(dirFd, entry, target)) return;
    visit(SubFolder{
        entry.d_name,
        {static_cast<std::uint64_t>(target.st_dev), static_cast<std::uint64_t>(target.st_ino)},
        IsLink(dirFd, entry)});
  });
}

// One pass over the folder, no look at any entry: the bytes of each name are
// its exact spelling.
void PosixFileSystem::ListEntryNames(const std::string& folder,
                                     const std::function<void(const std::string&)>& visit) {
  Directory dir(::opendir(folder.c_str()));
  if (!dir) throw FailureFromErrno(errno);
  std::string name;
  ForEachEntry(dir.get(), [&](const dirent& entry) {
    name.assign(entry.d_name);
    visit(name);
  });
}

namespace {

// Calls `visit(entry, name, target)` for each entry of `folder` that does not
// lead to a folder and whose name is UTF-8 and matches `pattern`. `target` is the
// followed state of a link or an entry of unknown type, or null where the
// entry's type made a look unnecessary or the look failed.
template <class Visit>
void ForEachMatchingFile(const std::string& folder, const std::string& pattern, Visit&& visit) {
  Directory dir(::opendir(folder.c_str()));
  if (!dir) {
    const int error = errno;
    // A folder that is not there, or that may not be read, has no files to
    // show; anything else is a failure worth reporting.
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM) return;
    throw FailureFromErrno(error);
  }
  const int dirFd = ::dirfd(dir.get());
  const WildcardPattern matcher(pattern);
  ForEachEntry(dir.get(), [&](const dirent& entry) {
    if (entry.d_type == DT_DIR) return;
    struct stat target {};
    bool looked = false;
    if (MayBeFolder(entry)) {
      looked = ::fstatat(dirFd, entry.d_name, &target, 0) == 0;
      if (looked && S_ISDIR(target.st_mode)) return;
    }
    const std::string name = entry.d_name;
    if (IsWellFormed(name) && matcher.Matches(name)) visit(entry, name, looked ? &target : nullptr);
  });
}

}  // namespace

void PosixFileSystem::ListFiles(const std::string& folder, const std::string& pattern,
                                const std::function<void(const std::string&)>& visit) {
  ForEachMatchingFile(
      folder, pattern,
      [&](const dirent&, const std::string& name, const struct stat*) { visit(name); });
}

// The directory entry's type is the open test: a regular file opens, and
// nothing else does. Only links and entries of unknown type need a look,
// which the listing has already taken.
void PosixFileSystem::ListOpenableFiles(const std::string& folder, const std::string& pattern,
                                        const std::function<void(const std::string&)>& visit) {
  ForEachMatchingFile(folder, pattern,
                      [&](const dirent& entry, const std::string& name, const struct stat* target) {
                        const bool openable = MayBeFolder(entry)
                                                  ? target && S_ISREG(target->st_mode)
                                                  : entry.d_type == DT_REG;
                        if (openable) visit(name);
                      });
}

// The word's bits as AttributeWord sets them, from what the listing knows:
// the name tells "hidden"; a file that opens is never a folder, so it always
// carries "archive"; the entry's type tells "alias" except where it is
// unknown; and the state followed for a link or an unknown type tells
// "read-only", which for a plain file only a look at the file itself can.
void PosixFileSystem::ListOpenableFilesWithBounds(
    const std::string& folder, const std::string& pattern,
    const std::function<void(const std::string&, AttributeBounds)>& visit) {
  ForEachMatchingFile(folder, pattern,
                      [&](const dirent& entry, const std::string& name, const struct stat* target) {
                        AttributeBounds bounds;
                        bounds.surely = kAttrArchive;
                        if (name.starts_with('.')) bounds.surely |= kAttrHidden;
                        bounds.maybe = bounds.surely;
                        if (!MayBeFolder(entry)) {
                          if (entry.d_type != DT_REG) return;
                          bounds.maybe |= kAttrReadOnly;
                        } else {
                          if (!target || !S_ISREG(target->st_mode)) return;
                          if ((target->st_mode & S_IWUSR) == 0) bounds.surely |= kAttrReadOnly;
                          bounds.maybe = bounds.surely;
                          if (entry.d_type == DT_LNK) {
                            bounds.surely |= kAttrAlias;
                            bounds.maybe |= kAttrAlias;
                          } else {
                            bounds.maybe |= kAttrAlias;
                          }
                        }
                        visit(name, bounds);
                      });
}

}  // namespace tessaline::platform::posix
