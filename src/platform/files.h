#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/path_parts.h"

namespace tessaline::platform {

// Bits of the attribute word. The walk compares whole words for equality, so
// the exact set of bits a path carries matters, not just single flags.
inline constexpr int kAttrReadOnly = 1;
inline constexpr int kAttrHidden = 2;
inline constexpr int kAttrSystem = 4;
inline constexpr int kAttrDirectory = 16;
inline constexpr int kAttrArchive = 32;
inline constexpr int kAttrAlias = 1024;

// What a path leads to, as the system numbers it: two paths name the same
// file or folder exactly when their identities are equal.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  // Tells apart files that had the same inode one after the other (a file
  // removed, another made): its kind and when it was made, as far as the
  // file system keeps that; 0 where it is not asked for.
  std::uint64_t birth = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// Which directory a folder path leads to, so that a walk can tell when a link
// brings it back to a folder it is already inside.
using FolderIdentity = FileIdentity;

// What a directory entry is, as far as a listing or a look tells.
enum class FileKind : std::uint8_t { Unknown = 0, File = 1, Folder = 2, Link = 3, Other = 4 };

// What a folder's listing tells of one entry without a look at it.
struct EntryFacts {
  std::uint64_t inode = 0;
  FileKind kind = FileKind::Unknown;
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
};

// Looks at folders one after another. Methods answer and fail as the
// FileSystem methods of the same name; every look reads the disk as it is.
class FolderProbe {
 public:
  virtual ~FolderProbe() = default;
  virtual int Attributes(const std::string& path) = 0;
  virtual FolderInfo GetFolder(const std::string& path) = 0;

  // The caller has handed control away (a yield) and takes it back: the
  // folders may have been moved meanwhile, so the next look makes sure that
  // what the probe holds is still where its path says.
  virtual void Resume() {}
};

// Reads one folder's entries a part at a time, so that a caller that keeps
// a window alive can spread a folder of a million entries over many turns.
class FolderReader {
 public:
  virtual ~FolderReader() = default;
  // Calls `visit` with the exact name of each of up to `count` more entries
  // (but "." and "..") and what the listing tells of it. False once the
  // folder has no more, or could not be read further.
  virtual bool Read(std::size_t count,
                    const std::function<void(std::string_view name, EntryFacts facts)>& visit) = 0;
};

// Looks at paths and lists folders. Paths are UTF-8 (on Linux, the bytes of
// the name); a method that fails throws Failure unless it says otherwise.
// Nothing here changes the disk: renaming is the Renamer's.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The attribute word of a file or folder. Fails for a missing path or a
  // name the platform refuses.
  virtual int Attributes(const std::string& path) = 0;

  // True exactly when the path's last-modified time can be read. Never fails.
  virtual bool IsExistingFile(const std::string& path) = 0;

  // The open test and the attribute word of a found file in one look: the
  // word when the path opens as a file (not a folder), nothing when it does
  // not. Fails as Attributes does when the file opens but its word cannot be
  // read.
  virtual std::optional<int> OpenableFileAttributes(const std::string& path) = 0;

  // The folder at `path` (a trailing or doubled separator is accepted); fails
  // with kErrPathNotFound when there is no folder there.
  virtual FolderInfo GetFolder(const std::string& path) = 0;

  // Where the folder at `path` really is: an absolute path with every link
  // resolved. Fails when the platform cannot tell; the walk then leaves out
  // the folders that links lead to.
  virtual std::string RealLocation(const std::string& path) = 0;

  // A probe for many folder looks in a row, such as a walk's. A platform that
  // can hold a folder open gives one whose looks cost the same at any depth.
  virtual std::unique_ptr<FolderProbe> ProbeFolders() = 0;

  // Calls `visit` for each immediate sub-folder of `path`, in the platform's
  // order. May fail part-way (kErrPermissionDenied, kErrPathNotFound or
  // another failure); the folders visited before the failure stay visited.
  virtual void ListSubFolders(const std::string& path,
                              const std::function<void(const SubFolder&)>& visit) = 0;

  // Calls `visit` with the bare name of each entry of `folder` that opens as
  // a file (not a folder) and matches the wildcard `pattern`, hidden entries
  // included, in the platform's order, with the bounds of its attribute word
  // as far as the listing itself tells them (bounds that allow any word when
  // it tells nothing). A missing folder, or one that may not be read, lists
  // nothing. A name that is not UTF-8 is left out: shown any other way it
  // would lead to another file, or to none. `leftOut`, when given, hears the
  // exact name of each file left out so, in the same pass, so that a caller
  // can say what it did not take.
  virtual void ListOpenableFiles(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string& name, AttributeBounds bounds)>& visit,
      const std::function<void(const std::string& name)>& leftOut = {}) = 0;

  // Calls `visit` with the exact name of every entry of `folder` but "." and
  // "..", files, folders and anything else alike, in the platform's order.
  // Fails when the folder cannot be listed; the names visited before a
  // failure stay visited.
  virtual void ListEntryNames(const std::string& folder,
                              const std::function<void(const std::string&)>& visit) = 0;

  // The same, with what the listing tells of each entry: its inode and
  // kind, where the platform's listing gives them.
  virtual void ListEntries(const std::string& folder,
                           const std::function<void(const std::string&, EntryFacts)>& visit) {
    ListEntryNames(folder, [&](const std::string& name) { visit(name, EntryFacts{}); });
  }

  // A reader of the folder's entries, as ListEntries gives them, part by
  // part; fails when the folder cannot be opened. A platform that cannot
  // read in parts reads the whole folder at once.
  virtual std::unique_ptr<FolderReader> ReadInParts(const std::string& folder);

  // Whether names in `folder` may be looked up with letter case ignored (a
  // FAT or NTFS disk, a share, a folder made case-blind): false only where
  // the platform knows every spelling is a name of its own.
  virtual bool MayIgnoreCase(const std::string& /*folder*/) { return true; }

  // While held (HoldFolders(true), as often as released), the file system
  // may keep what it has learnt of each folder and answer listings and folder
  // looks from that instead of asking the disk again; renames through the
  // same object keep that knowledge true by forgetting it. For a caller
  // working through many folders at once (a walk, a check of the whole plan,
  // then the renames) with nothing else changing them meanwhile. A platform
  // without such a memory ignores the request.
  virtual void HoldFolders(bool hold) = 0;
};

// The whole folder read at once, then handed out in parts.
class ListedFolderReader : public FolderReader {
 public:
  ListedFolderReader(FileSystem& files, const std::string& folder) {
    files.ListEntries(folder, [&](const std::string& name, EntryFacts facts) {
      m_names.push_back(name);
      m_facts.push_back(facts);
    });
  }
  bool Read(std::size_t count,
            const std::function<void(std::string_view, EntryFacts)>& visit) override {
    for (; count > 0 && m_next < m_names.size(); --count, ++m_next) {
      visit(m_names[m_next], m_facts[m_next]);
    }
    return m_next < m_names.size();
  }

 private:
  std::vector<std::string> m_names;
  std::vector<EntryFacts> m_facts;
  std::size_t m_next = 0;
};

inline std::unique_ptr<FolderReader> FileSystem::ReadInParts(const std::string& folder) {
  return std::make_unique<ListedFolderReader>(*this, folder);
}

// A probe that looks by whole path, for file systems with no better way.
class PathFolderProbe : public FolderProbe {
 public:
  explicit PathFolderProbe(FileSystem& files) : m_files(files) {}
  int Attributes(const std::string& path) override { return m_files.Attributes(path); }
  FolderInfo GetFolder(const std::string& path) override { return m_files.GetFolder(path); }

 private:
  FileSystem& m_files;
};

}  // namespace tessaline::platform
