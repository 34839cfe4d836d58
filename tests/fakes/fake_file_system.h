#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/failure.h"
#include "platform/file_content.h"
#include "platform/files.h"
#include "platform/renamer.h"

namespace tessaline::fakes {

// A file tree in memory. Tests build it with the exact attribute words they
// need, make any operation fail on any path, and link folders to make loops.
// Paths are absolute and use "/"; doubled and trailing separators are
// accepted, as the real file system accepts them. Every method of the
// interfaces is its own, as the real file system's are.
class FakeFileSystem : public platform::FileSystem,
                       public platform::Renamer,
                       public platform::FileContent {
 public:
  enum class Op {
    Rename,
    Attributes,
    GetFolder,
    ListSubFolders,
    ListFiles,  // ListOpenableFiles
    ListEntryNames,
    IsExistingFile,
    RealLocation,
    Identify,
    ReadStart,
    Look,
    Handle,
  };

  // When true, names are looked up without regard to letter case, as on a
  // vfat or casefolded file system.
  bool caseInsensitive = false;

  // Creates the folder and any missing parents (plain folders, word 16).
  void AddFolder(const std::string& path, int attributes = platform::kAttrDirectory);
  void AddFile(const std::string& path, int attributes = platform::kAttrArchive,
               bool openable = true);
  // A folder that leads to `target`: same identity, same contents.
  // A file holding `bytes`, which ReadStart gives back; `kind` makes it look
  // like a link or a special file instead, which ReadStart does not read.
  void AddFileWithContent(const std::string& path, std::string bytes,
                          platform::FileStart::Kind kind = platform::FileStart::Kind::File);
  void AddFolderLink(const std::string& path, const std::string& target,
                     int attributes = platform::kAttrDirectory | platform::kAttrAlias);
  void MarkRoot(const std::string& path);
  void SetAttributes(const std::string& path, int attributes);
  void Remove(const std::string& path);

  // The file at `path` takes the inode number `inode` (the real disk gives a
  // new file the inode of one removed before it); its generation moves on.
  void ReuseInode(const std::string& path, std::uint64_t inode);
  std::uint64_t InodeOf(const std::string& path) const;
  // Every node made from now on is born at this moment, and the clock then
  // moves on by a millisecond; BirthBoundsNow() reads it.
  std::int64_t clock = 1'700'000'000'000'000'000;
  // What the tree's one device keeps of its files.
  platform::DeviceFacts deviceFacts{platform::BirthClock::Stamped, false};
  // Looks at these paths give no birth time, as on a file system without them.
  bool birthsUnknown = false;
  // Listings number their entries this much off what a look says, as some
  // FUSE file systems do.
  std::uint64_t listingInodeOffset = 0;

  bool Exists(const std::string& path) const;
  bool IsFile(const std::string& path) const;
  // Names of a folder's entries in listing order.
  std::vector<std::string> Children(const std::string& path) const;

  // The operation fails on that path with `failure`. For ListSubFolders the
  // failure comes after `after` sub-folders were visited.
  void FailOn(Op op, const std::string& path, platform::Failure failure, std::size_t after = 0);

  // Every call made, in order.
  std::vector<std::pair<Op, std::string>> calls;

  // How many times the folders are held now.
  int holds = 0;

  // On a case-blind tree, a change of letter case first takes a temporary
  // name as the real one does, and tells `notice` of it.
  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override;
  platform::FileIdentity Identify(const std::string& path) override;
  platform::FileLook Look(const std::string& path) override;
  platform::DeviceFacts FactsOfDevice(const std::string& folder) override;
  std::string Handle(const std::string& path) override;
  platform::BirthBounds BirthBoundsNow() override { return {clock, clock}; }

  int Attributes(const std::string& path) override;
  bool IsExistingFile(const std::string& path) override;
  std::optional<int> OpenableFileAttributes(const std::string& path) override;
  platform::FolderInfo GetFolder(const std::string& path) override;
  // The stored path a path leads to, links followed.
  std::string RealLocation(const std::string& path) override;
  std::unique_ptr<platform::FolderProbe> ProbeFolders() override;
  void ListSubFolders(const std::string& path,
                      const std::function<void(const platform::SubFolder&)>& visit) override;
  // The bounds are the real listing's for a plain file: everything but the
  // read-only bit is known.
  void ListOpenableFiles(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string&, platform::AttributeBounds)>& visit,
      const std::function<void(const std::string&)>& leftOut = {}) override;
  void ListEntryNames(const std::string& folder,
                      const std::function<void(const std::string&)>& visit) override;
  void ListEntries(
      const std::string& folder,
      const std::function<void(const std::string&, platform::EntryFacts)>& visit) override;
  void HoldFolders(bool hold) override { holds += hold ? 1 : -1; }
  // A folder is another kind of entry; a file has the content it was given.
  platform::FileStart ReadStart(const std::string& path, char* buffer, std::size_t size) override;
  bool MayIgnoreCase(const std::string&) override { return caseInsensitive || !caseKnown; }
  // Whether the tree says it keeps letter case; a file system that does
  // not say might ignore it.
  bool caseKnown = true;

  static bool WildcardMatch(const std::string& pattern, const std::string& name);

 private:
  struct Node {
    bool folder = false;
    int attributes = 0;
    bool openable = true;
    bool isRoot = false;
    std::uint64_t inode = 0;
    std::uint64_t generation = 0;
    std::int64_t born = 0;
    std::string linkTarget;             // folder links only
    std::vector<std::string> children;  // names, in listing order
    std::string content;                // files only
    platform::FileStart::Kind kind = platform::FileStart::Kind::File;
  };
  struct Injected {
    platform::Failure failure;
    std::size_t after;
  };

  static std::string Normalize(const std::string& path);
  // Calls `visit` with the name and full path of each file of `folder` that
  // opens as a file, in listing order.
  void ForEachOpenableChild(
      const std::string& folder,
      const std::function<void(const std::string& name, const std::string& path, const Node&)>&
          visit) const;
  static std::string Parent(const std::string& normalized);
  static std::string BaseName(const std::string& normalized);
  // The stored path that `path` leads to, with links followed for every
  // component but, unless `followLast`, the last one.
  std::optional<std::string> Resolve(const std::string& path, bool followLast = true) const;
  std::optional<std::string> FindChild(const std::string& folder, const std::string& name) const;
  const Node* Find(const std::string& path, bool followLast = true) const;
  Node& Insert(const std::string& normalized, Node node);
  void Check(Op op, const std::string& path);
  const Injected* Injection(Op op, const std::string& path) const;

  std::map<std::string, Node> m_nodes{
      {"/", Node{true, platform::kAttrDirectory, false, true, 1, 0, 0, {}, {}, {}, {}}}};
  std::map<std::tuple<Op, std::string>, Injected> m_failures;
  std::uint64_t m_nextInode = 2;
};

}  // namespace tessaline::fakes
