#include <cstddef>
#include <string_view>

#include "platform/limits.h"
#include "scan/add_folder.h"

namespace tessaline::scan {

namespace {

constexpr std::string_view kWalkLocation = "in Fennick2021/08/31.AddFolder.GetSubDirectories2016 ";
constexpr char kSeparator = '/';

// Hidden system folders are left alone, the bare one and its link alike. The
// test is for equality: a folder with any further bit passes.
constexpr int kHiddenSystemFolder =
    platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;
constexpr int kHiddenSystemFolderLink = kHiddenSystemFolder | platform::kAttrAlias;

bool PassesFolderTest(const platform::FolderInfo& info) {
  return info.isRoot ||
         (info.attributes != kHiddenSystemFolder && info.attributes != kHiddenSystemFolderLink);
}

bool IsDeniedOrGone(const platform::Failure& failure) {
  return failure.Number() == platform::kErrPermissionDenied ||
         failure.Number() == platform::kErrPathNotFound;
}

// Every folder the walk has opened, each with the folder it was found in. A
// link may lead back to a folder the walk is inside; following it would walk
// the same tree again and again, so such a sub-folder is left out.
class Ancestry {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  std::size_t Add(const platform::FolderIdentity& identity, std::size_t parent) {
    m_nodes.push_back({identity, parent});
    return m_nodes.size() - 1;
  }

  bool LeadsBack(std::size_t node, const platform::FolderIdentity& identity) const {
    for (; node != kNone; node = m_nodes[node].parent) {
      if (m_nodes[node].identity == identity) return true;
    }
    return false;
  }

 private:
  struct Node {
    platform::FolderIdentity identity;
    std::size_t parent;
  };
  std::vector<Node> m_nodes;
};

// A folder list, and for each entry the folder it was found in (kNone for
// the entries a caller seeded). The caller's own list has no such record.
struct FolderList {
  std::vector<std::string>& paths;
  std::vector<std::size_t>* foundIn;

  std::size_t FoundIn(std::size_t i) const { return foundIn ? (*foundIn)[i] : Ancestry::kNone; }
  void Append(std::string path, std::size_t parent) {
    paths.push_back(std::move(path));
    if (foundIn) foundIn->push_back(parent);
  }
  void Erase(std::size_t i) {
    paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
    if (foundIn) foundIn->erase(foundIn->begin() + static_cast<std::ptrdiff_t>(i));
  }
};

void Walk(const platform::Services& services, FolderList folders, bool recurse,
          Ancestry& ancestry) {
  platform::Steps steps(services.errorReport, kWalkLocation);
  // Trouble while a folder is opened and listed is no user's business: the
  // folder just contributes what it gave before the trouble.
  platform::Steps listing = platform::Steps::Untrapped();

  platform::FileSystem* files = nullptr;
  steps.Do(100, [&] { files = &services.files; });
  std::vector<std::string> found;
  std::vector<std::size_t> foundIn;
  steps.Do(104, [&] {
    found.clear();
    foundIn.clear();
  });
  FolderList foundFolders{found, &foundIn};

  // Entries the second pass appends come after `end` and are not visited.
  std::size_t end = folders.paths.size();
  std::size_t next = 0;
  while (steps.Test(106, [&] { return next < end; })) {
    const std::size_t position = next++;
    const std::string entry = folders.paths[position];
    if (!steps.Test(108, [&] { return IsFolder(*files, entry); })) continue;
    if (!steps.Test(110, [&] { return entry.size() < platform::kMaxPathLength; })) continue;
    try {
      platform::FolderInfo info;
      listing.Do(112, [&] { info = files->GetFolder(entry); });
      listing.Do(114, [&] { services.eventLoop.Yield(); });
      if (!listing.Test(116, [&] { return PassesFolderTest(info); })) continue;
      const std::size_t self = ancestry.Add(info.identity, folders.FoundIn(position));
      listing.Do(118, [&] {
        files->ListSubFolders(entry, [&](const platform::SubFolder& sub) {
          listing.Do(120, [&] { services.eventLoop.Yield(); });
          const std::string& name = sub.name;  // [122]
          if (!listing.Test(124, [&] { return name.size() < platform::kMaxPathLength; })) return;
          if (!listing.Test(126, [&] { return !HasUnsafeChars(name); })) return;
          if (!listing.Test(128, [&] { return name.find('?') == std::string::npos; })) return;
          if (!listing.Test(130, [&] {
                return name != "." && name != ".." && !ancestry.LeadsBack(self, sub.identity);
              })) {
            return;
          }
          std::string path;
          listing.Do(132, [&] {
            path.reserve(entry.size() + name.size() + 1);
            path += entry;
            path += name;
            path += kSeparator;
          });
          listing.Do(134, [&] { foundFolders.Append(std::move(path), self); });
        });
      });
    } catch (const platform::Failure& failure) {
      // [140] Catching it clears the failure; the folder is left out either
      // way, and a folder that may not be read, or is gone, leaves the list.
      if (!listing.Test(138, [&] { return IsDeniedOrGone(failure); })) continue;
      std::size_t first = 0;
      listing.Do(142, [&] {
        while (folders.paths[first] != entry) ++first;
      });
      listing.Do(148, [&] {
        folders.Erase(first);
        --end;
        --next;
      });
    }
  }

  if (steps.Test(150, [&] { return recurse && !found.empty(); })) {
    steps.Do(150, [&] { Walk(services, foundFolders, true, ancestry); });
  }

  for (std::size_t i = 0; steps.Test(152, [&] { return i < found.size(); }); ++i) {
    const std::string& folder = found[i];
    if (!steps.Test(154, [&] { return IsFolder(*files, folder); })) continue;
    steps.Do(156, [&] { services.eventLoop.Yield(); });
    if (!steps.Test(158, [&] { return PassesFolderTest(files->GetFolder(folder)); })) continue;
    steps.Do(160, [&] { folders.Append(folder, foundIn[i]); });
  }
}

}  // namespace

void GetSubDirectories2016(const platform::Services& services, std::vector<std::string>& folders,
                           bool recurse) {
  Ancestry ancestry;
  Walk(services, FolderList{folders, nullptr}, recurse, ancestry);
}

}  // namespace tessaline::scan
