#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/files.h"
#include "platform/limits.h"
#include "platform/narrow_code.h"
#include "platform/path_parts.h"
#include "scan/add_folder.h"
#include "scan/name_order.h"

namespace tessaline::scan {

namespace {

constexpr std::string_view kWalkLocation = "in Fennick2021/08/31.AddFolder.GetSubDirectories2016 ";
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Hidden system folders are left alone, the bare one and its link alike. The
// test is for equality: a folder with any further bit passes.
constexpr int kHiddenSystemFolder =
    platform::kAttrHidden | platform::kAttrSystem | platform::kAttrDirectory;
constexpr int kHiddenSystemFolderLink = kHiddenSystemFolder | platform::kAttrAlias;

bool PassesFolderTest(const platform::FolderInfo& info) {
  return info.isRoot ||
         (info.attributes != kHiddenSystemFolder && info.attributes != kHiddenSystemFolderLink);
}

// Why HasUnsafeChars refused a name.
PassedOver UnsafeNameReason(const std::string& name) {
  if (!platform::IsWellFormed(name)) return PassedOver::NotUtf8;
  if (name.find('?') != std::string::npos) return PassedOver::QuestionMark;
  return PassedOver::ControlCharacter;
}

bool IsDeniedOrGone(const platform::Failure& failure) {
  return failure.Number() == platform::kErrPermissionDenied ||
         failure.Number() == platform::kErrPathNotFound;
}

bool LiesInside(const std::string& location, const std::string& top) {
  if (location == top) return true;
  std::string prefix = top;
  platform::EndWithSeparator(prefix);
  return location.starts_with(prefix);
}

using IdentityKey = std::pair<std::uint64_t, std::uint64_t>;
using IdentitySet = std::set<IdentityKey>;

IdentityKey Key(const platform::FolderIdentity& identity) {
  return {identity.device, identity.inode};
}

// A folder list, and for each entry the record of how the walk took it in
// (kNone for the entries a caller seeded). The caller's own list has no such
// record.
struct FolderList {
  std::vector<std::string>& paths;
  std::vector<std::size_t>* taken;

  std::size_t Taken(std::size_t i) const { return taken ? (*taken)[i] : kNone; }
  void Append(std::string path, std::size_t record) {
    paths.push_back(std::move(path));
    if (taken) taken->push_back(record);
  }
  void Erase(std::size_t i) {
    paths.erase(paths.begin() + static_cast<std::ptrdiff_t>(i));
    if (taken) taken->erase(taken->begin() + static_cast<std::ptrdiff_t>(i));
  }
};

// One call of GetSubDirectories2016 with all its nested calls. It remembers
// which folders the walk has opened and taken in, so that links cannot lead
// it in circles, out of the tree it was asked to walk, or through one folder
// twice; every test of a folder still reads the disk afresh.
//
// A link may be met before the folder it leads to is met by its own name,
// one level up or in a cousin's listing. The walk then takes the link in,
// and withdraws it, with all found below it, once the folder turns up under
// its own name: a folder is listed under its real path wherever the walk
// reaches that path, and under a link's only where it does not.
class Walker {
 public:
  Walker(platform::Services& services, const WalkOptions& options)
      : m_services(services), m_options(options) {}

  // The numbered steps of GetSubDirectories2016 over `folders`.
  void Walk(FolderList folders, bool recurse);

 private:
  struct Opened {
    platform::FolderIdentity identity;
    std::size_t parent;  // the opened folder it was found in, or kNone
    std::size_t seed;    // the seeded folder whose tree it is part of
    std::size_t taken;   // the record it was taken in by, or kNone for a seed
  };
  struct Taken {
    std::size_t foundIn;  // the opened folder whose listing gave it
    bool withdrawn = false;
  };

  std::size_t Open(const std::string& path, const platform::FolderIdentity& identity,
                   std::size_t taken);
  void ListEntry(const std::string& entry, std::size_t taken, FolderList& found);
  void TakeSubFolders(const std::string& entry, std::size_t self,
                      const std::vector<platform::SubFolder>& subs, FolderList& found);
  bool LeadsBack(std::size_t node, const platform::FolderIdentity& identity) const;
  bool MayFollowLink(const std::string& path, const platform::FolderIdentity& identity,
                     std::size_t self, const IdentitySet& realHere);
  bool MayTakeByName(const std::string& path, const platform::FolderIdentity& identity);
  bool WillBeListed(const std::string& path);
  bool IsTaken(const platform::FolderIdentity& identity) const;
  bool Passes(const platform::FolderInfo& info) const;
  void PassOver(const std::string& folder, PassedOver why) const;
  void NoteTaken(const platform::FolderIdentity& identity, std::size_t record);
  bool Withdrawn(std::size_t record) const;
  void Yield();

  platform::Services& m_services;
  const WalkOptions& m_options;
  std::unique_ptr<platform::FolderProbe> m_probe;
  // Trouble while a folder is opened and listed is no user's business: the
  // folder just contributes what it gave before the trouble.
  platform::Steps m_listing = platform::Steps::Untrapped();
  std::vector<Opened> m_opened;
  std::vector<Taken> m_records;
  std::vector<std::optional<std::string>> m_seedLocation;  // by opened seed
  // Every folder seeded or taken in, and the folders taken in through a
  // link, each with the record that took it in (kNone for a seed).
  std::map<IdentityKey, std::size_t> m_taken;
  std::map<IdentityKey, std::size_t> m_linked;
  bool m_anyWithdrawn = false;
};

void Walker::Walk(FolderList folders, bool recurse) {
  platform::Steps steps(m_services.errorReport, kWalkLocation);

  // One probe serves the nested calls too: it holds one folder open at most.
  steps.Do(100, [&] {
    if (!m_probe) m_probe = m_services.files.ProbeFolders();
  });
  std::vector<std::string> found;
  std::vector<std::size_t> foundTaken;
  steps.Do(104, [&] {
    found.clear();
    foundTaken.clear();
  });
  FolderList foundFolders{found, &foundTaken};

  // Entries the second pass appends come after `end` and are not visited.
  std::size_t end = folders.paths.size();
  std::size_t next = 0;
  while (steps.Test(106, [&] { return next < end; })) {
    const std::size_t position = next++;
    if (Withdrawn(folders.Taken(position))) continue;
    const std::string entry = folders.paths[position];
    if (!steps.Test(108, [&] { return IsFolder(*m_probe, entry); })) continue;
    if (!steps.Test(110, [&] { return entry.size() < platform::kMaxPathLength; })) continue;
    try {
      ListEntry(entry, folders.Taken(position), foundFolders);
    } catch (const platform::Failure& failure) {
      if (m_options.unread) m_options.unread(entry, failure);
      // [140] Catching it clears the failure; the folder is left out either
      // way, and a folder that may not be read, or is gone, leaves the list.
      if (!m_listing.Test(138, [&] { return IsDeniedOrGone(failure); })) continue;
      std::size_t first = 0;
      m_listing.Do(142, [&] {
        while (folders.paths[first] != entry) ++first;
      });
      m_listing.Do(148, [&] {
        folders.Erase(first);
        --end;
        --next;
      });
    }
  }

  if (steps.Test(150, [&] { return recurse && !found.empty(); })) {
    steps.Do(150, [&] { Walk(foundFolders, true); });
  }

  for (std::size_t i = 0; steps.Test(152, [&] { return i < found.size(); }); ++i) {
    if (Withdrawn(foundTaken[i])) continue;
    const std::string& folder = found[i];
    if (!steps.Test(154, [&] { return IsFolder(*m_probe, folder); })) continue;
    steps.Do(156, [&] { Yield(); });
    if (!steps.Test(158, [&] { return Passes(m_probe->GetFolder(folder)); })) continue;
    steps.Do(160, [&] { folders.Append(folder, foundTaken[i]); });
  }
}

// Steps 112 to 134 for one entry of the first pass. A listing that fails
// part-way still hands on the sub-folders it gave, then the failure.
void Walker::ListEntry(const std::string& entry, std::size_t taken, FolderList& found) {
  platform::FolderInfo info;
  m_listing.Do(112, [&] { info = m_probe->GetFolder(entry); });
  m_listing.Do(114, [&] { Yield(); });
  // A folder handed in is walked whatever it is: it was chosen, dropped or
  // named. The folders found below it are each listed here once.
  if (!m_listing.Test(116, [&] { return taken == kNone || Passes(info); })) {
    PassOver(entry, PassedOver::HiddenSystem);
    return;
  }
  const std::size_t self = Open(entry, info.identity, taken);

  std::vector<platform::SubFolder> subs;
  std::optional<platform::Failure> failure;
  try {
    m_listing.Do(118, [&] {
      m_services.files.ListSubFolders(entry,
                                      [&](const platform::SubFolder& sub) { subs.push_back(sub); });
    });
  } catch (const platform::Failure& listingFailure) {
    failure = listingFailure;
  }
  TakeSubFolders(entry, self, subs, found);
  if (failure) throw *failure;
}

std::size_t Walker::Open(const std::string& path, const platform::FolderIdentity& identity,
                         std::size_t taken) {
  const std::size_t self = m_opened.size();
  if (taken != kNone) {
    const std::size_t parent = m_records[taken].foundIn;
    m_opened.push_back({identity, parent, m_opened[parent].seed, taken});
    return self;
  }
  m_opened.push_back({identity, kNone, self, kNone});
  m_seedLocation.resize(m_opened.size());
  m_taken.insert_or_assign(Key(identity), kNone);
  try {
    m_seedLocation[self] = m_services.files.RealLocation(path);
  } catch (const platform::Failure&) {
    // Without it no link can be shown to stay inside; none is followed.
  }
  return self;
}

// Steps 120 to 134: the sub-folders of one folder, in name order.
void Walker::TakeSubFolders(const std::string& entry, std::size_t self,
                            const std::vector<platform::SubFolder>& subs, FolderList& found) {
  std::vector<std::string> names;
  names.reserve(subs.size());
  IdentitySet realHere;
  for (const platform::SubFolder& sub : subs) {
    names.push_back(sub.name);
    if (!sub.link) realHere.insert(Key(sub.identity));
  }
  for (const std::size_t i : NameOrder(names)) {
    const platform::SubFolder& sub = subs[i];
    m_listing.Do(120, [&] { Yield(); });
    const std::string& name = sub.name;  // [122]
    const auto passOver = [&](PassedOver why) {
      if (m_options.passedOver) PassOver(entry + name + platform::kPathSeparator, why);
    };
    if (!m_listing.Test(124, [&] { return name.size() < platform::kMaxPathLength; })) {
      passOver(PassedOver::NameTooLong);
      continue;
    }
    if (!m_listing.Test(126, [&] { return !HasUnsafeChars(name); })) {
      passOver(UnsafeNameReason(name));
      continue;
    }
    if (!m_listing.Test(128, [&] { return name.find('?') == std::string::npos; })) {
      passOver(PassedOver::QuestionMark);
      continue;
    }
    if (!m_listing.Test(
            130, [&] { return name != "." && name != ".." && !LeadsBack(self, sub.identity); })) {
      continue;
    }
    std::string path;
    m_listing.Do(132, [&] {
      path.reserve(entry.size() + name.size() + 1);
      path += entry;
      path += name;
      path += platform::kPathSeparator;
    });
    if (!m_listing.Test(130, [&] {
          return sub.link ? MayFollowLink(path, sub.identity, self, realHere)
                          : MayTakeByName(path, sub.identity);
        })) {
      continue;
    }
    m_listing.Do(134, [&] {
      const std::size_t record = m_records.size();
      m_records.push_back({self});
      found.Append(std::move(path), record);
      NoteTaken(sub.identity, record);
      if (sub.link) m_linked.insert_or_assign(Key(sub.identity), record);
    });
  }
}

bool Walker::LeadsBack(std::size_t node, const platform::FolderIdentity& identity) const {
  for (; node != kNone; node = m_opened[node].parent) {
    if (m_opened[node].identity == identity) return true;
  }
  return false;
}

// A link may take the walk out of the folder it was asked to walk, or to a
// folder it walks anyway (a sibling "current" beside "release-3", or links
// that fan out and meet again). So it is followed only to a folder that
// really lies inside the seeded folder's tree and that the walk has not
// taken in, nor is about to take in from the same listing.
bool Walker::MayFollowLink(const std::string& path, const platform::FolderIdentity& identity,
                           std::size_t self, const IdentitySet& realHere) {
  if (IsTaken(identity) || realHere.contains(Key(identity))) return false;
  const std::optional<std::string>& top = m_seedLocation[m_opened[self].seed];
  if (!top) return false;
  try {
    return LiesInside(m_services.files.RealLocation(path), *top);
  } catch (const platform::Failure&) {
    return false;
  }
}

// Whatever ran meanwhile may have moved folders the probe holds.
void Walker::Yield() {
  m_services.eventLoop.Yield();
  if (m_probe && m_services.eventLoop.HandedOver()) m_probe->Resume();
}

// A folder met by its own name after a link led the walk to it is taken in
// by that name, and the link's copy withdrawn, when the walk is going to
// list it here; otherwise the link's copy stands.
bool Walker::MayTakeByName(const std::string& path, const platform::FolderIdentity& identity) {
  const auto linked = m_linked.find(Key(identity));
  if (linked == m_linked.end() || Withdrawn(linked->second)) return true;
  if (!WillBeListed(path)) return false;
  m_records[linked->second].withdrawn = true;
  m_anyWithdrawn = true;
  m_linked.erase(linked);
  return true;
}

bool Walker::WillBeListed(const std::string& path) {
  if (path.size() >= platform::kMaxPathLength) return false;
  try {
    return Passes(m_probe->GetFolder(path));
  } catch (const platform::Failure&) {
    return false;
  }
}

bool Walker::Passes(const platform::FolderInfo& info) const {
  return m_options.hiddenSystemFolders || PassesFolderTest(info);
}

void Walker::PassOver(const std::string& folder, PassedOver why) const {
  if (m_options.passedOver) m_options.passedOver(folder, why);
}

bool Walker::IsTaken(const platform::FolderIdentity& identity) const {
  const auto taken = m_taken.find(Key(identity));
  return taken != m_taken.end() && !Withdrawn(taken->second);
}

// What a withdrawn copy took in does not count as taken: the folder may be
// met again by its real path, or through another link.
void Walker::NoteTaken(const platform::FolderIdentity& identity, std::size_t record) {
  const auto [taken, added] = m_taken.try_emplace(Key(identity), record);
  if (!added && Withdrawn(taken->second)) taken->second = record;
}

// Whether the record, or any record on the way from the seed down to it,
// was withdrawn.
bool Walker::Withdrawn(std::size_t record) const {
  if (!m_anyWithdrawn) return false;
  while (record != kNone) {
    if (m_records[record].withdrawn) return true;
    record = m_opened[m_records[record].foundIn].taken;
  }
  return false;
}

}  // namespace

void GetSubDirectories2016(platform::Services& services, std::vector<std::string>& folders,
                           bool recurse, const UnreadFolderNotice& unread) {
  GetSubDirectories2016(services, folders, recurse, WalkOptions{.unread = unread});
}

void GetSubDirectories2016(platform::Services& services, std::vector<std::string>& folders,
                           bool recurse, const WalkOptions& options) {
  Walker walker(services, options);
  walker.Walk(FolderList{folders, nullptr}, recurse);
}

}  // namespace tessaline::scan
