/*
 * An in-memory file tree for tests, with nodes keyed by normalized absolute path and each folder
 * keeping its children's names in insertion order. Setup calls build the tree through Insert,
 * which creates missing parent folders and stamps every new node with a fresh inode and a birth
 * time from `clock`. Lookups walk a path one name at a time in Resolve, which follows folder links
 * and can match names without regard to case. Most platform calls pass through Check, which logs
 * the call in `calls` and throws any failure a test injected with FailOn for that operation and
 * path.
 */
#include "fakes/fake_file_system.h"

#include <algorithm>

#include "platform/case_fold.h"
#include "platform/narrow_code.h"
#include "platform/path_parts.h"
#include "platform/posix/wildcard_match.h"

namespace tessaline::fakes {

using platform::Failure;

namespace {

Failure NotFound() { return Failure(platform::kErrPathNotFound, "No such file or directory"); }

}  // namespace

// Collapses runs of slashes and drops one trailing slash except on the root: "//w//a/" becomes
// "/w/a". "." and ".." are kept here and handled by Resolve.
std::string FakeFileSystem::Normalize(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// "/w/a" gives "/w", "/w" gives "/", and a name with no slash also gives "/".
std::string FakeFileSystem::Parent(const std::string& normalized) {
  const std::string::size_type slash = normalized.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return normalized.substr(0, slash);
}

std::string FakeFileSystem::BaseName(const std::string& normalized) {
  return std::string(platform::NameOf(normalized));
}

// Returns the path with the child's stored spelling, so a case-insensitive match resolves to the
// name actually held; the first match in child order wins. A missing folder or a file gives
// nullopt.
std::optional<std::string> FakeFileSystem::FindChild(const std::string& folder,
                                                     const std::string& name) const {
  auto node = m_nodes.find(folder);
  if (node == m_nodes.end() || !node->second.folder) return std::nullopt;
  for (const std::string& child : node->second.children) {
    if (child == name || (caseInsensitive && platform::EqualIgnoringAsciiCase(child, name))) {
      return platform::JoinedPath(folder, child);
    }
  }
  return std::nullopt;
}

// Relative and empty paths never resolve. The root resolves to itself, since the loop has nothing
// to walk.
std::optional<std::string> FakeFileSystem::Resolve(const std::string& path, bool followLast) const {
  const std::string normalized = Normalize(path);
  if (normalized.empty() || normalized.front() != '/') return std::nullopt;
  std::string current = "/";
  std::size_t start = 1;
  int hops = 0;
  while (start <= normalized.size() && start < normalized.size()) {
    std::size_t end = normalized.find('/', start);
    if (end == std::string::npos) end = normalized.size();
    const std::string name = normalized.substr(start, end - start);
    const bool last = end == normalized.size();
    // As the kernel takes them: "." stays, ".." leaves the folder reached,
    // links already followed.
    if (name == "." || name == "..") {
      // With /l linking to /x/y, "/l/.." resolves to /x, not to /.
      if (name == "..") current = Parent(current);
      start = end + 1;
      continue;
    }
    std::optional<std::string> child = FindChild(current, name);
    if (!child) return std::nullopt;
    current = *child;
    const Node& node = m_nodes.at(current);
    // A link in the middle of a path is always followed; at the end it is followed only when
    // followLast is set. Its stored target replaces the walk so far, and later names are looked up
    // under that target.
    if (!node.linkTarget.empty() && (!last || followLast)) {
      // More than 40 links followed in one walk stop resolution, so a path that keeps crossing
      // links cannot walk forever.
      if (++hops > 40) return std::nullopt;
      current = node.linkTarget;
    }
    start = end + 1;
  }
  return current;
}

const FakeFileSystem::Node* FakeFileSystem::Find(const std::string& path, bool followLast) const {
  std::optional<std::string> resolved = Resolve(path, followLast);
  if (!resolved) return nullptr;
  auto found = m_nodes.find(*resolved);
  return found == m_nodes.end() ? nullptr : &found->second;
}

// Adding "/a/b/c" to an empty tree creates /a and /a/b first. A new path's name is appended to its
// parent once; adding an existing path again replaces its node and gives it a new inode and birth
// time. Each insert moves `clock` on by 1,000,000.
FakeFileSystem::Node& FakeFileSystem::Insert(const std::string& normalized, Node node) {
  const std::string parent = Parent(normalized);
  if (!m_nodes.count(parent)) AddFolder(parent);
  auto existing = m_nodes.find(normalized);
  if (existing == m_nodes.end()) m_nodes.at(parent).children.push_back(BaseName(normalized));
  node.inode = m_nextInode++;
  node.born = clock;
  clock += 1'000'000;
  Node& stored = m_nodes[normalized];
  stored = std::move(node);
  return stored;
}

// The root is left as it is. An existing folder only gets its attributes changed, so its inode and
// children stay.
void FakeFileSystem::AddFolder(const std::string& path, int attributes) {
  const std::string normalized = Normalize(path);
  if (normalized == "/") return;
  if (auto existing = m_nodes.find(normalized); existing != m_nodes.end()) {
    existing->second.attributes = attributes;
    return;
  }
  Node node;
  node.folder = true;
  node.attributes = attributes;
  Insert(normalized, std::move(node));
}

void FakeFileSystem::AddFile(const std::string& path, int attributes, bool openable) {
  Node node;
  node.attributes = attributes;
  node.openable = openable;
  Insert(Normalize(path), std::move(node));
}

// Stored as a folder with a target; Look and ListEntries report it as a link.
void FakeFileSystem::AddFolderLink(const std::string& path, const std::string& target,
                                   int attributes) {
  Node node;
  node.folder = true;
  node.attributes = attributes;
  node.linkTarget = Normalize(target);
  Insert(Normalize(path), std::move(node));
}

// Looks the path up as normalized, with no links followed; an unknown path makes at() throw
// std::out_of_range.
void FakeFileSystem::MarkRoot(const std::string& path) {
  m_nodes.at(Normalize(path)).isRoot = true;
}

void FakeFileSystem::SetAttributes(const std::string& path, int attributes) {
  m_nodes.at(Normalize(path)).attributes = attributes;
}

// The bytes are what ReadStart hands back, and `kind` lets a test make the file read as something
// other than a plain file.
void FakeFileSystem::AddFileWithContent(const std::string& path, std::string bytes,
                                        platform::FileStart::Kind kind) {
  Node node;
  node.attributes = platform::kAttrArchive;
  node.content = std::move(bytes);
  node.kind = kind;
  Insert(Normalize(path), std::move(node));
}

// Removes the name from its parent and every node at or below the path. The prefix ends in a
// slash, so removing /w/a keeps /w/ab.
void FakeFileSystem::Remove(const std::string& path) {
  const std::string normalized = Normalize(path);
  auto parent = m_nodes.find(Parent(normalized));
  if (parent != m_nodes.end()) std::erase(parent->second.children, BaseName(normalized));
  const std::string prefix = normalized + "/";
  std::erase_if(m_nodes, [&](const auto& entry) {
    return entry.first == normalized || entry.first.starts_with(prefix);
  });
}

// Bumping the generation changes what Handle returns even though the inode number is the same.
void FakeFileSystem::ReuseInode(const std::string& path, std::uint64_t inode) {
  Node& node = m_nodes.at(Normalize(path));
  node.inode = inode;
  ++node.generation;
}

// The last link is not followed; a missing path gives 0.
std::uint64_t FakeFileSystem::InodeOf(const std::string& path) const {
  const Node* node = Find(path, false);
  return node ? node->inode : 0;
}

bool FakeFileSystem::Exists(const std::string& path) const { return Find(path) != nullptr; }

bool FakeFileSystem::IsFile(const std::string& path) const {
  const Node* node = Find(path);
  return node && !node->folder;
}

std::vector<std::string> FakeFileSystem::Children(const std::string& path) const {
  const Node* node = Find(path);
  return node ? node->children : std::vector<std::string>();
}

// One failure per operation and normalized path; a later call replaces an earlier one. `after`
// counts visits before the failure, and only ListSubFolders uses a nonzero count.
void FakeFileSystem::FailOn(Op op, const std::string& path, Failure failure, std::size_t after) {
  m_failures.insert_or_assign({op, Normalize(path)}, Injected{std::move(failure), after});
}

const FakeFileSystem::Injected* FakeFileSystem::Injection(Op op, const std::string& path) const {
  auto found = m_failures.find({op, Normalize(path)});
  return found == m_failures.end() ? nullptr : &found->second;
}

// The call is logged before any throw, so a failed call still shows in `calls`.
void FakeFileSystem::Check(Op op, const std::string& path) {
  calls.emplace_back(op, path);
  if (const Injected* injected = Injection(op, path); injected && injected->after == 0) {
    throw injected->failure;
  }
}

// Only the source path is checked for injected failures. The source must be a file, the target
// must hold no NUL byte, and its parent must resolve to a folder.
void FakeFileSystem::Rename(const std::string& from, const std::string& to,
                            const platform::TemporaryNameNotice& notice) {
  Check(Op::Rename, from);
  std::optional<std::string> source = Resolve(from, false);
  if (!source || m_nodes.at(*source).folder) throw NotFound();
  const std::string target = Normalize(to);
  if (target.find('\0') != std::string::npos)
    throw Failure(platform::kErrBadFileName, "Bad file name");
  std::optional<std::string> parent = Resolve(Parent(target));
  if (!parent || !m_nodes.at(*parent).folder) throw NotFound();
  // A different node already under the new name means File exists. The same node found there is a
  // rename that changes only letter case on a case-insensitive tree, and the notice gets the
  // temporary name before the move goes ahead.
  if (std::optional<std::string> existing = FindChild(*parent, BaseName(target))) {
    if (*existing != *source) throw Failure(platform::kErrFileExists, "File exists");
    if (notice) notice(from + ".tessaline-case-1");
  }
  // The node is copied whole, so its inode and birth time survive the rename. The old name is
  // removed before the new one is added, so a case-only rename in the same folder leaves one
  // entry.
  Node moved = m_nodes.at(*source);
  Remove(*source);
  const std::string destination = platform::JoinedPath(*parent, BaseName(target));
  m_nodes.at(*parent).children.push_back(BaseName(target));
  m_nodes[destination] = std::move(moved);
}

int FakeFileSystem::Attributes(const std::string& path) {
  Check(Op::Attributes, path);
  const Node* node = Find(path);
  if (!node) throw NotFound();
  return node->attributes;
}

// Any injection for this operation makes the answer false, whatever its `after`, and nothing is
// thrown. Otherwise any node that resolves counts, folder or file.
bool FakeFileSystem::IsExistingFile(const std::string& path) {
  calls.emplace_back(Op::IsExistingFile, path);
  if (Injection(Op::IsExistingFile, path)) return false;
  return Find(path) != nullptr;
}

std::optional<int> FakeFileSystem::OpenableFileAttributes(const std::string& path) {
  const Node* node = Find(path);
  // The open test comes first: a file that does not open is never asked for
  // its word, so a failure injected there is not met.
  if (!node || node->folder || !node->openable) return std::nullopt;
  Check(Op::Attributes, path);
  return node->attributes;
}

// The device is always 1, and the last link is not followed, so a link is identified as itself.
platform::FileIdentity FakeFileSystem::Identify(const std::string& path) {
  Check(Op::Identify, path);
  const Node* node = Find(path, false);
  if (!node) throw NotFound();
  return {1, node->inode};
}

platform::FileLook FakeFileSystem::Look(const std::string& path) {
  Check(Op::Look, path);
  const Node* node = Find(path, false);
  if (!node) throw NotFound();
  platform::FileLook look;
  look.device = 1;
  look.inode = node->inode;
  look.kind = node->folder ? (node->linkTarget.empty() ? platform::FileKind::Folder
                                                       : platform::FileKind::Link)
                           : platform::FileKind::File;
  // birthsUnknown reports every birth time as 0.
  look.born = birthsUnknown ? 0 : node->born;
  return look;
}

platform::DeviceFacts FakeFileSystem::FactsOfDevice(const std::string&) { return deviceFacts; }

std::string FakeFileSystem::Handle(const std::string& path) {
  Check(Op::Handle, path);
  const Node* node = Find(path, false);
  if (!node) throw NotFound();
  // With handles off the handle is empty; otherwise it is inode and generation, for example "7:1"
  // for inode 7 at generation 1.
  if (!deviceFacts.handles) return {};
  return std::to_string(node->inode) + ":" + std::to_string(node->generation);
}

std::unique_ptr<platform::FolderProbe> FakeFileSystem::ProbeFolders() {
  return std::make_unique<platform::PathFolderProbe>(*this);
}

// Attributes come from the path as named, which for a link is the link's own, while the root flag
// and identity come from the folder it resolves to. The first Resolve succeeding means the
// no-follow Find reaches a node as well.
platform::FolderInfo FakeFileSystem::GetFolder(const std::string& path) {
  Check(Op::GetFolder, path);
  std::optional<std::string> resolved = Resolve(path);
  if (!resolved || !m_nodes.at(*resolved).folder)
    throw Failure(platform::kErrPathNotFound, "Path not found");
  const Node* asNamed = Find(path, false);
  const Node& node = m_nodes.at(*resolved);
  return {asNamed->attributes, node.isRoot, {1, node.inode}};
}

// This method does its own logging and injection so that a nonzero `after` can fail part way: with
// `after` 2, two subfolders are visited and then the failure is thrown. Files and links whose
// target does not resolve are not visited.
void FakeFileSystem::ListSubFolders(const std::string& path,
                                    const std::function<void(const platform::SubFolder&)>& visit) {
  calls.emplace_back(Op::ListSubFolders, path);
  const Injected* injected = Injection(Op::ListSubFolders, path);
  if (injected && injected->after == 0) throw injected->failure;
  std::optional<std::string> resolved = Resolve(path);
  if (!resolved || !m_nodes.at(*resolved).folder)
    throw Failure(platform::kErrPathNotFound, "Path not found");
  // A copy: the visitor may yield, and a yield may change the tree.
  const std::vector<std::string> children = m_nodes.at(*resolved).children;
  std::size_t visited = 0;
  for (const std::string& name : children) {
    const std::string childPath = platform::JoinedPath(*resolved, name);
    auto child = m_nodes.find(childPath);
    if (child == m_nodes.end() || !child->second.folder) continue;
    const Node* target = Find(childPath);
    if (!target) continue;
    // Identity comes from the link's target, and the link flag from the entry itself.
    visit({name, {1, target->inode}, !child->second.linkTarget.empty()});
    if (injected && ++visited == injected->after) throw injected->failure;
  }
}

// A folder that does not resolve yields nothing and throws nothing, and no call is logged here.
void FakeFileSystem::ForEachOpenableChild(
    const std::string& folder,
    const std::function<void(const std::string&, const std::string&, const Node&)>& visit) const {
  std::optional<std::string> resolved = Resolve(folder);
  if (!resolved || !m_nodes.at(*resolved).folder) return;
  const std::vector<std::string> children = m_nodes.at(*resolved).children;
  for (const std::string& name : children) {
    const std::string childPath = platform::JoinedPath(*resolved, name);
    auto child = m_nodes.find(childPath);
    if (child == m_nodes.end() || child->second.folder || !child->second.openable) continue;
    visit(name, childPath, child->second);
  }
}

void FakeFileSystem::ListOpenableFiles(
    const std::string& folder, const std::string& pattern,
    const std::function<void(const std::string&, platform::AttributeBounds)>& visit,
    const std::function<void(const std::string&)>& leftOut) {
  Check(Op::ListFiles, folder);
  ForEachOpenableChild(
      folder, [&](const std::string& name, const std::string& path, const Node& node) {
        if (!WildcardMatch(pattern, name)) return;
        // As in the real listing, a name that is not UTF-8 is left out.
        if (!platform::IsWellFormed(name)) {
          if (leftOut) leftOut(name);
          return;
        }
        const int word = node.attributes;
        // A word that cannot be read is one the listing could not tell either.
        if (m_failures.contains({Op::Attributes, path})) {
          visit(name, {});
        } else {
          // The listing's attribute bounds leave the read-only bit open: a word holding only the
          // archive bit gives archive as the low bound and archive plus read-only as the high
          // bound.
          visit(name, {word & ~platform::kAttrReadOnly, word | platform::kAttrReadOnly});
        }
      });
}

// Every child is visited, file or folder, with no pattern applied.
void FakeFileSystem::ListEntryNames(const std::string& folder,
                                    const std::function<void(const std::string&)>& visit) {
  Check(Op::ListEntryNames, folder);
  std::optional<std::string> resolved = Resolve(folder);
  if (!resolved || !m_nodes.at(*resolved).folder) throw NotFound();
  const std::vector<std::string> children = m_nodes.at(*resolved).children;
  for (const std::string& name : children) visit(name);
}

void FakeFileSystem::ListEntries(
    const std::string& folder,
    const std::function<void(const std::string&, platform::EntryFacts)>& visit) {
  // Logged and injected under the same operation as ListEntryNames, so one FailOn covers both
  // listings.
  Check(Op::ListEntryNames, folder);
  std::optional<std::string> resolved = Resolve(folder);
  if (!resolved || !m_nodes.at(*resolved).folder) throw NotFound();
  const std::vector<std::string> children = m_nodes.at(*resolved).children;
  for (const std::string& name : children) {
    const Node& node = m_nodes.at(platform::JoinedPath(*resolved, name));
    const platform::FileKind kind =
        node.folder
            ? (node.linkTarget.empty() ? platform::FileKind::Folder : platform::FileKind::Link)
            : platform::FileKind::File;
    // listingInodeOffset lets a test make the inode the listing gives disagree with the one
    // Identify and Look give.
    visit(name, {node.inode + listingInodeOffset, kind});
  }
}

// Returns the path with every link followed, including the last.
std::string FakeFileSystem::RealLocation(const std::string& path) {
  Check(Op::RealLocation, path);
  std::optional<std::string> resolved = Resolve(path);
  if (!resolved) throw NotFound();
  return *resolved;
}

// The real listing's matcher, so that both file systems match alike.
bool FakeFileSystem::WildcardMatch(const std::string& pattern, const std::string& name) {
  return platform::posix::WildcardMatch(pattern, name);
}

// The last link is not followed. A folder reads as Other with no bytes, any kind other than File
// returns that kind with no bytes, and a file copies at most `size` bytes: 10 bytes of content
// with a size of 4 gives 4.
platform::FileStart FakeFileSystem::ReadStart(const std::string& path, char* buffer,
                                              std::size_t size) {
  Check(Op::ReadStart, path);
  const Node* node = Find(path, false);
  if (!node) throw NotFound();
  if (node->folder) return {platform::FileStart::Kind::Other, 0};
  if (node->kind != platform::FileStart::Kind::File) return {node->kind, 0};
  const std::size_t taken = std::min(size, node->content.size());
  std::copy_n(node->content.data(), taken, buffer);
  return {platform::FileStart::Kind::File, taken};
}

}  // namespace tessaline::fakes
