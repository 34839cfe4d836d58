#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace tessaline::platform {

// What separates the folders and the name of a path, everywhere in the logic.
inline constexpr char kPathSeparator = '/';

// Bits of the attribute word. The walk compares whole words for equality, so
// the exact set of bits a path carries matters, not just single flags.
inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrHidden = 2;
inline constexpr int kAttrSystem = 4;
inline constexpr int kAttrDirectory = 16;
inline constexpr int kAttrArchive = 32;
inline constexpr int kAttrAlias = 1024;

// Which directory a folder path leads to, so that a walk can tell when a link
// brings it back to a folder it is already inside.
struct FolderIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

struct FolderInfo {
  int attributes = 0;
  bool isRoot = false;
  FolderIdentity identity;
};

struct SubFolder {
  std::string name;  // bare name, no separator
  FolderIdentity identity;
  bool link = false;  // the entry is a symbolic link that leads to a folder
};

// What a listing learnt of a file's attribute word without a look of its
// own: every bit of `surely` is set in the word, and no bit outside `maybe`.
// The default tells nothing.
struct AttributeBounds {
  int surely = 0;
  int maybe = ~0;

  // Whether the word may be exactly `word`.
  bool Allows(int word) const { return (word & surely) == surely && (word & ~maybe) == 0; }
  bool Known() const { return surely == maybe; }
};

// Looks at folders one after another, each look relative to a folder the
// probe holds open near the looks before it, so that a look costs the same at
// any depth of the tree. Every look reads the disk afresh; only the way to a
// nearby folder is kept, and only for as long as the probe lives. Methods
// answer and fail as the FileSystem methods of the same name.
class FolderProbe {
 public:
  virtual ~FolderProbe() = default;
  virtual int Attributes(const std::string& path) = 0;
  virtual FolderInfo GetFolder(const std::string& path) = 0;
};

// Hears of a temporary name a rename is about to give a file on its way to
// the new name, before the file takes it.
using TemporaryNameNotice = std::function<void(const std::string& temporaryPath)>;

// The file operations the logic needs. Paths are UTF-8 (on Linux, the bytes
// of the name); a method that fails throws Failure unless it says otherwise.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Gives the file at `from` the name `to`. Never replaces an existing file:
  // when `to` names another existing file the call fails and both files stay
  // as they were. On a file system that ignores letter case, `to` may name
  // the file itself (photo.JPG to photo.jpg); that is a rename, not a clash.
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // Rename, telling `notice` of every temporary name the file is about to
  // take on its way, so that a record of the rename can still find the file
  // should the process end between two steps. A platform that renames in one
  // step never calls it.
  virtual void RenameNoting(const std::string& from, const std::string& to,
                            const TemporaryNameNotice& notice) {
    static_cast<void>(notice);
    Rename(from, to);
  }

  // The attribute word of a file or folder. Fails for a missing path or a
  // name the platform refuses.
  virtual int Attributes(const std::string& path) = 0;

  // True exactly when the path's last-modified time can be read. Never fails.
  virtual bool IsExistingFile(const std::string& path) = 0;

  // True when the path opens as an existing file (not a folder). Never fails.
  virtual bool IsOpenableFile(const std::string& path) = 0;

  // The folder at `path` (a trailing or doubled separator is accepted); fails
  // with kErrPathNotFound when there is no folder there.
  virtual FolderInfo GetFolder(const std::string& path) = 0;

  // Calls `visit` for each immediate sub-folder of `path`, in the platform's
  // order. May fail part-way (kErrPermissionDenied, kErrPathNotFound or
  // another failure); the folders visited before the failure stay visited.
  virtual void ListSubFolders(const std::string& path,
                              const std::function<void(const SubFolder&)>& visit) = 0;

  // Calls `visit` with the bare name of each entry of `folder` that is not a
  // folder and matches the wildcard `pattern`, hidden entries included, in
  // the platform's order. A missing folder, or one that may not be read,
  // lists nothing. A name that is not UTF-8 is left out: shown any other way
  // it would lead to another file, or to none.
  virtual void ListFiles(const std::string& folder, const std::string& pattern,
                         const std::function<void(const std::string&)>& visit) = 0;

  // The open test and the attribute word of a found file in one look: the
  // word when the path opens as a file, nothing when it does not. Fails as
  // Attributes does when the file opens but its word cannot be read. A
  // platform that learns both from one read of the entry answers with one.
  virtual std::optional<int> OpenableFileAttributes(const std::string& path) {
    if (!IsOpenableFile(path)) return std::nullopt;
    return Attributes(path);
  }

  // The names ListFiles gives whose entries open as files (IsOpenableFile),
  // in the same order: each name is tested as it is listed. A platform whose
  // listing already knows an entry's type may answer without asking again.
  virtual void ListOpenableFiles(const std::string& folder, const std::string& pattern,
                                 const std::function<void(const std::string&)>& visit) {
    std::string path = folder;
    if (path.empty() || path.back() != kPathSeparator) path += kPathSeparator;
    const std::size_t prefix = path.size();
    ListFiles(folder, pattern, [&](const std::string& name) {
      path.resize(prefix);
      path += name;
      if (IsOpenableFile(path)) visit(name);
    });
  }

  // Calls `visit` with the name of every entry of `folder` but "." and "..",
  // files, folders and anything else alike, in the platform's order. Fails
  // when the folder cannot be listed; the names visited before a failure
  // stay visited. A platform that can spell every name gives each exactly as
  // it is; this one gives what ListFiles and ListSubFolders give.
  virtual void ListEntryNames(const std::string& folder,
                              const std::function<void(const std::string&)>& visit) {
    ListFiles(folder, "*", visit);
    ListSubFolders(folder, [&](const SubFolder& sub) { visit(sub.name); });
  }

  // ListOpenableFiles, each name with the bounds of its attribute word as far
  // as the listing itself tells them, so that a caller who only needs to rule
  // a word out asks OpenableFileAttributes only where the bounds do not. A
  // platform whose listing tells nothing of the word gives bounds that allow
  // any word.
  virtual void ListOpenableFilesWithBounds(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string&, AttributeBounds)>& visit) {
    ListOpenableFiles(folder, pattern, [&](const std::string& name) { visit(name, {}); });
  }

  // Where the folder at `path` really is: an absolute path with every link
  // resolved. A platform that cannot tell fails, and the walk then leaves
  // out the folders that links lead to.
  virtual std::string RealLocation(const std::string& path) {
    throw Failure(kErrOther, "The real location of " + path + " is unknown");
  }

  // While held (HoldFolders(true), as often as released), the file system
  // may keep what it has learnt of each folder and answer from that instead
  // of asking the disk again: one reading of its entries serves every later
  // listing of it, and renames within one folder go through one handle on
  // it. Its own renames keep that knowledge true: the first forgets every
  // reading. For a caller working through many folders at once (a walk, a
  // check of the whole plan, then the renames), who is better served by one
  // state of each folder than by several. Looks at single entries still read
  // the disk. A platform without such a memory ignores the request.
  virtual void HoldFolders(bool hold) { (void)hold; }

  // A probe for many folder looks in a row. This one looks by full path; a
  // platform that can hold a folder open gives one whose looks do not grow
  // with the depth of the path.
  virtual std::unique_ptr<FolderProbe> ProbeFolders();
};

namespace detail {

class PathFolderProbe : public FolderProbe {
 public:
  explicit PathFolderProbe(FileSystem& files) : m_files(files) {}
  int Attributes(const std::string& path) override { return m_files.Attributes(path); }
  FolderInfo GetFolder(const std::string& path) override { return m_files.GetFolder(path); }

 private:
  FileSystem& m_files;
};

}  // namespace detail

inline std::unique_ptr<FolderProbe> FileSystem::ProbeFolders() {
  return std::make_unique<detail::PathFolderProbe>(*this);
}

}  // namespace tessaline::platform
