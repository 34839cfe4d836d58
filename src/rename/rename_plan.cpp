#include "rename/rename_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "platform/case_fold.h"
#include "platform/failure.h"
#include "platform/limits.h"
#include "platform/narrow_code.h"
#include "platform/packed_strings.h"
#include "platform/path_parts.h"
#include "rename/new_name.h"

namespace tessaline::rename {

namespace {

// From this many new names in one folder on, one listing of the folder is
// cheaper than a look per name, even where the file system must read it.
constexpr std::size_t kListFolderFrom = 32;

std::string_view FolderPart(std::string_view path) {
  return path.substr(0, rename::NameStart(path));
}

// A quick hash of a path's bytes, eight at a time: the plan hashes every
// path and every new path, and these are long and much alike. The last
// steps spread every input bit over the whole word, whose top half tells
// table entries apart and whose bottom picks their slot.
std::size_t HashOf(std::string_view bytes) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = bytes.size() * kOdd;
  const auto mixIn = [&](std::uint64_t word) {
    hash = (hash ^ word) * kOdd;
    hash ^= hash >> 29;
  };
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, 8);
    mixIn(word);
  }
  if (at < bytes.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes.data() + at, bytes.size() - at);
    mixIn(word);
  }
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDull;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ull;
  hash ^= hash >> 33;
  return static_cast<std::size_t>(hash);
}

// Positions of strings kept elsewhere (`viewAt` gives the string at a
// position), found again by their bytes. One flat table: a plan of a million
// rows makes no allocation per row and few cache misses per lookup.
template <class ViewAt>
class PositionTable {
 public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  PositionTable(std::size_t expected, ViewAt viewAt) : m_viewAt(std::move(viewAt)) {
    std::size_t size = 16;
    while (size < expected * 2) size *= 2;
    m_slots.assign(size, Slot{});
  }

  // The position first added with the same string; `position` itself, now
  // added, when there was none.
  std::size_t Add(std::size_t position) {
    const std::string_view view = m_viewAt(position);
    const std::size_t hash = HashOf(view);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      Slot& s = m_slots[slot];
      if (s.position == kFree) {
        s = {Tag(hash), static_cast<std::uint32_t>(position)};
        if (++m_count * 2 > m_slots.size()) Grow();
        return position;
      }
      if (s.tag == Tag(hash) && m_viewAt(s.position) == view) return s.position;
    }
  }

  std::size_t Find(std::string_view view) const {
    const std::size_t hash = HashOf(view);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const Slot& s = m_slots[slot];
      if (s.position == kFree) return kNone;
      if (s.tag == Tag(hash) && m_viewAt(s.position) == view) return s.position;
    }
  }

 private:
  static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t position = kFree;
  };
  static std::uint32_t Tag(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

  // Kept at most half full, so that a lookup seldom probes more than once.
  void Grow() {
    std::vector<Slot> old(m_slots.size() * 2, Slot{});
    old.swap(m_slots);
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& s : old) {
      if (s.position == kFree) continue;
      std::size_t slot = HashOf(m_viewAt(s.position)) & mask;
      while (m_slots[slot].position != kFree) slot = (slot + 1) & mask;
      m_slots[slot] = s;
    }
  }

  ViewAt m_viewAt;
  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
};

template <class ViewAt>
PositionTable<ViewAt> MakeTable(std::size_t expected, ViewAt viewAt) {
  return PositionTable<ViewAt>(expected, std::move(viewAt));
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// `name` as a disk that ignores letter case compares it, in `out`: Unicode's
// simple case folding. A disk may fold more (ß as ss, a composed letter as
// its parts); the rename, which never replaces a file, still refuses what
// this lets through.
std::string_view FoldCase(std::string_view name, std::string& out) {
  out.clear();
  const std::size_t ascii = platform::AsciiStartLength(name);
  for (std::size_t at = 0; at < ascii; ++at) {
    const char c = name[at];
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  for (std::size_t at = ascii; at < name.size();) {
    AppendUtf8(out, platform::FoldedCase(platform::NextNarrowCode(name, at)));
  }
  return out;
}

// Every entry of one folder, files and folders alike, with what the listing
// tells of each; false when the folder cannot be listed, so that its names
// are looked up one by one instead.
bool ListEntries(platform::FileSystem& files, const std::string& folder, PackedStrings& names,
                 std::vector<platform::EntryFacts>& facts) {
  names.Clear();
  facts.clear();
  try {
    files.ListEntries(folder, [&](const std::string& name, platform::EntryFacts entry) {
      names.Add(name);
      facts.push_back(entry);
    });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Counts the plan's steps of work and tells the caller every so many.
class Ticker {
 public:
  Ticker(const PlanProgress& progress, std::size_t total) : m_progress(progress), m_total(total) {}
  void Advance() {
    if (++m_done < m_next) return;
    m_next = m_done + kStepsPerTick;
    if (m_progress) m_progress(m_done, m_total);
  }
  void Finish() {
    if (m_progress) m_progress(m_total, m_total);
  }

 private:
  // Small enough that a window waits no longer than a frame between two
  // turns of its event loop, large enough that the turns cost little.
  static constexpr std::size_t kStepsPerTick = 256;
  const PlanProgress& m_progress;
  std::size_t m_total;
  std::size_t m_done = 0;
  std::size_t m_next = kStepsPerTick;
};

}  // namespace

std::string_view RefusalText(RowStatus status) {
  switch (status) {
    case RowStatus::Rename:
    case RowStatus::Unchanged:
      return {};
    case RowStatus::ListedTwice:
      return kListedTwice;
    case RowStatus::SameNewName:
      return kSameNewName;
    case RowStatus::TargetExists:
      return kTargetExists;
    case RowStatus::Missing:
      return kNoSuchFile;
    case RowStatus::NameTooLong:
      return kNameTooLong;
    case RowStatus::BadExtension:
      return platform::kBadFileNameDescription;
  }
  return {};
}

std::string_view ProblemText(RowStatus status) {
  switch (status) {
    case RowStatus::Rename:
      return {};
    case RowStatus::Unchanged:
      return kUnchangedText;
    case RowStatus::ListedTwice:
      return kListedTwiceText;
    case RowStatus::SameNewName:
      return kSameNewNameText;
    case RowStatus::TargetExists:
      return kTargetExistsText;
    case RowStatus::Missing:
      return kMissingText;
    case RowStatus::NameTooLong:
      return kNameTooLongText;
    case RowStatus::BadExtension:
      return kBadExtensionText;
  }
  return {};
}

PlannedRename RenamePlan::operator[](std::size_t row) const {
  const Row& facts = m_rows[row];
  platform::FileLook file;
  if (facts.kind != platform::FileKind::Unknown) {
    file = {m_devices[facts.folder], facts.inode, facts.kind, 0};
  }
  return {m_paths.At(row), Target(row), facts.status, RefusalText(facts.status), file};
}

std::string_view RenamePlan::Target(std::size_t row) const {
  const std::size_t begin = row == 0 ? 0 : m_rows[row - 1].targetEnd;
  return std::string_view(m_targets).substr(begin, m_rows[row].targetEnd - begin);
}

// Builds a plan in passes over the rows, each of which tells the ticker of
// every row: the new paths, the rows grouped by folder (their folders, then
// their places), and each folder's checks.
class PlanBuilder {
 public:
  PlanBuilder(platform::FileSystem& files, platform::Renamer& renamer, PackedStrings paths,
              const PlanProgress& progress, ClashRule clashes, FolderListings listings)
      : m_files(files),
        m_renamer(renamer),
        m_clashes(clashes),
        m_listings(listings),
        m_ticker(progress, paths.Count() * 4) {
    m_plan.m_paths = std::move(paths);
    // Filled row by row between the plan's yields: memory first touched all
    // at once, for a million rows, holds a window up as long as a copy does.
    m_plan.m_rows.reserve(Count());
  }

  // `extensionOf(i)` gives row i's new extension, or nothing when the row
  // keeps its name; `extensionBytes` is about how long one is.
  template <class ExtensionOf>
  RenamePlan Build(const ExtensionOf& extensionOf, std::size_t extensionBytes) {
    MakeTargets(extensionOf, extensionBytes);
    GroupByFolder();
    for (std::size_t g = 0; g < m_groups.size(); ++g) CheckFolder(g);
    m_ticker.Finish();
    return std::move(m_plan);
  }

 private:
  // A folder of the rows, by identity: every spelling that leads to it.
  struct Group {
    std::size_t size = 0;
    bool missing = false;  // no folder there: none of its files is
    std::string path;      // as the first of its rows spells it
    std::uint64_t device = 0;
  };
  // What the checks within a folder found of a row before it gets its
  // status, one bit each.
  enum Mark : std::uint8_t {
    kListedTwice = 1,
    kSameNewName = 2,
    kNameListed = 4,     // the folder's listing shows the row's name
    kNewNameListed = 8,  // ... and its new name
  };
  // A folder's rows, in list order.
  struct Rows {
    const std::size_t* first;
    const std::size_t* last;
    const std::size_t* begin() const { return first; }
    const std::size_t* end() const { return last; }
  };
  // Within a folder two paths are the same file when their names are, and
  // two new paths that stay in it are the same when their new names are.
  struct NameAt {
    const PlanBuilder* builder;
    std::string_view operator()(std::size_t i) const { return builder->Name(i); }
  };
  struct NewNameAt {
    const PlanBuilder* builder;
    std::string_view operator()(std::size_t i) const { return builder->NewName(i); }
  };
  struct EntryAt {
    const PackedStrings* entries;
    std::string_view operator()(std::size_t n) const { return entries->At(n); }
  };
  // The names of a folder's listing, letter case folded, by their first
  // place in it, with whether another entry folds alike.
  struct FoldedListing {
    PositionTable<EntryAt> first;
    std::vector<bool> shared;
  };

  std::size_t Count() const { return m_plan.m_paths.Count(); }
  std::string_view Path(std::size_t i) const { return m_plan.m_paths.At(i); }
  std::string_view Target(std::size_t i) const { return m_plan.Target(i); }
  std::string_view Name(std::size_t i) const { return Path(i).substr(rename::NameStart(Path(i))); }
  std::string_view NewName(std::size_t i) const {
    return Target(i).substr(rename::NameStart(Path(i)));
  }
  RowStatus& StatusOf(std::size_t i) { return m_plan.m_rows[i].status; }
  bool Renames(std::size_t i) const { return m_plan.m_rows[i].status == RowStatus::Rename; }
  bool Marked(std::size_t i, Mark mark) const { return (m_marks[i] & mark) != 0; }
  void SetMark(std::size_t i, Mark mark) { m_marks[i] |= mark; }

  // Every new path, written once into a buffer that never moves, so that
  // the tables below can hold views of them.
  template <class ExtensionOf>
  void MakeTargets(const ExtensionOf& extensionOf, std::size_t extensionBytes) {
    m_plan.m_targets.reserve(m_plan.m_paths.Bytes() + Count() * (1 + extensionBytes));
    for (std::size_t i = 0; i < Count(); ++i) {
      if (const std::optional<std::string_view> newExtension = extensionOf(i)) {
        rename::AppendReplacedExtension(m_plan.m_targets, Path(i), *newExtension);
      } else {
        m_plan.m_targets += Path(i);
      }
      m_plan.m_rows.push_back(
          {m_plan.m_targets.size(), 0, 0, RowStatus::Unchanged, platform::FileKind::Unknown});
      m_ticker.Advance();
    }
  }

  // The group of a folder first spelt at row `i`: one look at the folder,
  // and spellings that lead to one folder (d/, ./d/, /home/ana/d/) share it.
  std::size_t GroupOfFolder(std::size_t i) {
    const std::string folder(platform::FolderOf(Path(i)));
    platform::FolderIdentity identity;
    try {
      identity = m_files.GetFolder(folder).identity;
    } catch (const std::exception&) {
      m_groups.push_back({0, true, folder, 0});
      return m_groups.size() - 1;
    }
    const auto [known, added] =
        m_folderIdentities.try_emplace({identity.device, identity.inode}, m_groups.size());
    if (added) m_groups.push_back({0, false, folder, identity.device});
    return known->second;
  }

  // Rows grouped by their folder. A new path that is let through never
  // leaves that folder, so two rows can only clash within one folder: every
  // check takes one folder's rows at a time, with tables small enough to
  // stay in cache. Rows of one folder mostly come together, so a row whose
  // folder is its predecessor's needs no lookup.
  void GroupByFolder() {
    std::vector<std::size_t> groupOf;
    groupOf.reserve(Count());
    {
      auto spellings = MakeTable(0, [&](std::size_t i) { return FolderPart(Path(i)); });
      std::string_view previousFolder;
      for (std::size_t i = 0; i < Count(); ++i) {
        const std::string_view folder = FolderPart(Path(i));
        if (i > 0 && folder == previousFolder) {
          groupOf.push_back(groupOf[i - 1]);
        } else {
          const std::size_t first = spellings.Add(i);
          groupOf.push_back(first == i ? GroupOfFolder(i) : groupOf[first]);
        }
        ++m_groups[groupOf[i]].size;
        previousFolder = folder;
        m_ticker.Advance();
      }
    }
    // Each group's rows side by side, groups in the order first met.
    m_starts.assign(m_groups.size() + 1, 0);
    for (std::size_t g = 0; g < m_groups.size(); ++g) {
      m_starts[g + 1] = m_starts[g] + m_groups[g].size;
    }
    // Left unset until filled: set all at once it would take as long as
    // the filling, in one piece.
    m_members = std::make_unique_for_overwrite<std::size_t[]>(Count());
    std::vector<std::size_t> filled(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < Count(); ++i) {
      m_members[filled[groupOf[i]]++] = i;
      m_ticker.Advance();
    }
    m_marks.assign(Count(), 0);
    for (std::size_t i = 0; i < Count(); ++i) {
      m_plan.m_rows[i].folder = static_cast<std::uint32_t>(groupOf[i]);
    }
    m_plan.m_devices.reserve(m_groups.size());
    for (const Group& group : m_groups) m_plan.m_devices.push_back(group.device);
  }

  // One folder's rows: first what their names alone tell, then the disk.
  // The steps keep the window's order of events: a file listed twice or
  // missing wants no new name, so it clashes with no other row.
  void CheckFolder(std::size_t g) {
    const Rows rows{m_members.get() + m_starts[g], m_members.get() + m_starts[g + 1]};
    PositionTable<NameAt> names(m_groups[g].size, NameAt{this});
    MarkListedTwice(rows, names);
    std::size_t renaming = SettleByName(rows, m_groups[g].missing);
    if (renaming == 0) return;

    const bool listed = ReadListing(m_groups[g].path, renaming);
    if (listed) MarkListed(names, kNameListed, true);
    renaming -= RefuseMissing(rows);

    PositionTable<NewNameAt> newNames(renaming, NewNameAt{this});
    renaming -= RefuseSameNewName(rows, newNames);
    if (renaming == 0) return;
    if (listed) MarkListed(newNames, kNewNameListed);
    // Where every spelling is a name of its own, the listing settles each
    // new name by its exact bytes, without folding the listing's names.
    m_keepsCase = listed && !m_files.MayIgnoreCase(m_groups[g].path);
    RefuseTakenNewNames(rows, listed);
  }

  void MarkClash(std::size_t first, std::size_t later, Mark mark) {
    SetMark(later, mark);
    if (m_clashes == ClashRule::RefuseAll) SetMark(first, mark);
  }

  // A file met again marks its later row, and its first one too unless
  // that goes ahead; the table gives the first, as rows keep list order.
  void MarkListedTwice(const Rows& rows, PositionTable<NameAt>& names) {
    for (const std::size_t i : rows) {
      const std::size_t first = names.Add(i);
      if (first != i) MarkClash(first, i, kListedTwice);
    }
  }

  // The statuses the paths and new paths tell by themselves; the number of
  // rows still to be renamed.
  std::size_t SettleByName(const Rows& rows, bool folderMissing) {
    std::size_t renaming = 0;
    for (const std::size_t i : rows) {
      // A file left as it is harms nothing, however often it is listed.
      if (Target(i) == Path(i)) {
        StatusOf(i) = RowStatus::Unchanged;
      } else if (Marked(i, kListedTwice)) {
        StatusOf(i) = RowStatus::ListedTwice;
      } else if (folderMissing) {
        StatusOf(i) = RowStatus::Missing;
      } else if (!rename::StaysInFolder(Path(i), Target(i))) {
        StatusOf(i) = RowStatus::BadExtension;
      } else if (NewName(i).size() > kMaxNameLength ||
                 Target(i).size() >= platform::kMaxPathLength) {
        StatusOf(i) = RowStatus::NameTooLong;
      } else {
        StatusOf(i) = RowStatus::Rename;
        ++renaming;
      }
      m_ticker.Advance();
    }
    return renaming;
  }

  // The folder's entries into m_names, where a listing is cheaper than a
  // look at each name: always where the file system holds the listings,
  // and for many names where it does not. False when the folder is not
  // listed, so that its names are looked up one by one instead.
  bool ReadListing(const std::string& folder, std::size_t renaming) {
    m_folded.reset();
    if (renaming < kListFolderFrom && m_listings != FolderListings::Held) return false;
    return ListEntries(m_files, folder, m_names, m_facts);
  }

  // Marks each row whose name (or new name) `table` finds in the listing;
  // with `keepFacts`, the row keeps what the listing tells of its file.
  template <class Table>
  void MarkListed(const Table& table, Mark mark, bool keepFacts = false) {
    for (std::size_t n = 0; n < m_names.Count(); ++n) {
      const std::size_t row = table.Find(m_names.At(n));
      if (row == table.kNone) continue;
      SetMark(row, mark);
      if (keepFacts) {
        m_plan.m_rows[row].inode = m_facts[n].inode;
        m_plan.m_rows[row].kind = m_facts[n].kind;
      }
    }
  }

  // Each file must be there. A row whose name the listing shows is; any
  // other is looked up by itself: the folder was not listed, the listing
  // cannot spell the name, or the disk ignores case and holds the file under
  // another spelling. The number of rows refused.
  std::size_t RefuseMissing(const Rows& rows) {
    std::size_t refused = 0;
    for (const std::size_t i : rows) {
      if (!Renames(i) || Marked(i, kNameListed)) continue;
      if (!IsThere(Path(i))) {
        StatusOf(i) = RowStatus::Missing;
        ++refused;
      }
    }
    return refused;
  }

  // Rows after one new name clash too. The number of rows refused.
  std::size_t RefuseSameNewName(const Rows& rows, PositionTable<NewNameAt>& newNames) {
    for (const std::size_t i : rows) {
      if (!Renames(i)) continue;
      const std::size_t first = newNames.Add(i);
      if (first != i) MarkClash(first, i, kSameNewName);
    }
    std::size_t refused = 0;
    for (const std::size_t i : rows) {
      if (Renames(i) && Marked(i, kSameNewName)) {
        StatusOf(i) = RowStatus::SameNewName;
        ++refused;
      }
    }
    return refused;
  }

  void RefuseTakenNewNames(const Rows& rows, bool listed) {
    for (const std::size_t i : rows) {
      if (Renames(i) && (listed ? TakenInListing(i) : Taken(i))) {
        StatusOf(i) = RowStatus::TargetExists;
      }
    }
  }

  // Whether another file has the new name of row `i`, from the listing
  // where it can tell. An entry spelt exactly as the new name is another
  // file: the rename meets a hard link to the file as an entry of its own.
  // No entry that folds as the new name, or only the file's own, leaves the
  // name free on any disk: where case is kept there is no such entry, and
  // where it is ignored the name leads to the file itself. Anything else,
  // and a row the listing does not show or a name it cannot spell, is
  // settled by identity, as in a folder not listed.
  bool TakenInListing(std::size_t i) {
    if (!Marked(i, kNameListed)) return Taken(i);
    if (m_keepsCase || Marked(i, kNewNameListed)) return Marked(i, kNewNameListed);
    if (!platform::IsWellFormed(NewName(i))) return Taken(i);
    const FoldedListing& folded = Folded();
    const std::size_t entry = folded.first.Find(FoldCase(NewName(i), m_foldScratch));
    if (entry == folded.first.kNone) return false;
    if (!folded.shared[entry] && m_names.At(entry) == Name(i)) return false;
    return Taken(i);
  }

  // The listing's names, folded, made when first needed.
  const FoldedListing& Folded() {
    if (m_folded) return *m_folded;
    m_foldedNames.Clear();
    for (std::size_t n = 0; n < m_names.Count(); ++n) {
      m_foldedNames.Add(FoldCase(m_names.At(n), m_foldScratch));
    }
    m_folded.emplace(
        FoldedListing{PositionTable<EntryAt>(m_foldedNames.Count(), EntryAt{&m_foldedNames}),
                      std::vector<bool>(m_foldedNames.Count(), false)});
    for (std::size_t n = 0; n < m_foldedNames.Count(); ++n) {
      const std::size_t first = m_folded->first.Add(n);
      if (first != n) m_folded->shared[first] = true;
    }
    return *m_folded;
  }

  // Whether the entry at `path` is there, as the rename would find it: a
  // link is a file of its own. A look that fails otherwise leaves the answer
  // to the rename.
  bool IsThere(std::string_view path) {
    m_scratch.assign(path);
    try {
      m_renamer.Identify(m_scratch);
    } catch (const platform::Failure& failure) {
      return failure.Number() != platform::kErrPathNotFound;
    }
    return true;
  }

  // Whether another file has the new name of row `i`, by a look at it.
  // Where letter case is ignored, a new name differing from the old one only
  // in case leads to the file itself: the two are told apart by identity,
  // never by spelling, so that a separate file on a disk that keeps case is
  // still a clash.
  bool Taken(std::size_t i) {
    m_scratch.assign(Target(i));
    if (!m_files.IsExistingFile(m_scratch)) return false;
    try {
      const platform::FileIdentity target = m_renamer.Identify(m_scratch);
      m_scratch.assign(Path(i));
      return !(m_renamer.Identify(m_scratch) == target);
    } catch (const std::exception&) {
      return true;
    }
  }

  platform::FileSystem& m_files;
  platform::Renamer& m_renamer;
  ClashRule m_clashes;
  FolderListings m_listings;
  Ticker m_ticker;
  RenamePlan m_plan;
  std::vector<Group> m_groups;
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> m_folderIdentities;
  std::vector<std::size_t> m_starts;
  std::unique_ptr<std::size_t[]> m_members;
  std::vector<std::uint8_t> m_marks;
  // The listing of the folder being checked, and its names folded.
  PackedStrings m_names;
  std::vector<platform::EntryFacts> m_facts;
  PackedStrings m_foldedNames;
  std::optional<FoldedListing> m_folded;
  bool m_keepsCase = false;  // the folder being checked keeps letter case
  std::string m_foldScratch;
  std::string m_scratch;
};

RenamePlan PlanRenames(platform::FileSystem& files, platform::Renamer& renamer, PackedStrings paths,
                       const std::string& newExtension, const PlanProgress& progress,
                       ClashRule clashes, FolderListings listings) {
  return PlanBuilder(files, renamer, std::move(paths), progress, clashes, listings)
      .Build([&](std::size_t) { return std::optional<std::string_view>(newExtension); },
             newExtension.size());
}

RenamePlan PlanRenames(platform::FileSystem& files, platform::Renamer& renamer, PackedStrings paths,
                       const RowExtension& extensionOf, const PlanProgress& progress,
                       ClashRule clashes, FolderListings listings) {
  // Most extensions are a few letters long.
  constexpr std::size_t kUsualExtensionBytes = 4;
  return PlanBuilder(files, renamer, std::move(paths), progress, clashes, listings)
      .Build(extensionOf, kUsualExtensionBytes);
}

}  // namespace tessaline::rename
