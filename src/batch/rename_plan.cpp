#include "batch/rename_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

#include "batch/packed_strings.h"
#include "platform/failure.h"
#include "platform/narrow_code.h"
#include "rename/new_name.h"

namespace tessaline::batch {

namespace {

using Outcome = PlannedRename::Outcome;

// From this many new names in one folder on, one listing of the folder is
// cheaper than a look per name.
constexpr std::size_t kListFolderFrom = 32;

// The folder part of a path, as the file system takes it.
std::string FolderOf(std::string_view path) {
  const std::size_t start = rename::NameStart(path);
  if (start == 0) return ".";
  if (start == 1) return "/";
  return std::string(path.substr(0, start - 1));
}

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

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Every entry of one folder, files and folders alike; false when the folder
// cannot be listed, so that its names are looked up one by one instead.
bool ListEntries(platform::FileSystem& files, const std::string& folder, PackedStrings& names) {
  names.Clear();
  try {
    files.ListEntryNames(folder, [&](const std::string& name) { names.Add(name); });
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// Where letter case is ignored, a new name differing from the old one only
// in case leads to the file itself; the rename tells the two apart.
bool Taken(platform::FileSystem& files, std::string_view path, std::string_view target,
           std::string& scratch) {
  if (EqualIgnoringAsciiCase(path, target)) return false;
  scratch.assign(target);
  return files.IsExistingFile(scratch);
}

}  // namespace

PlannedRename RenamePlan::operator[](std::size_t row) const {
  std::string_view reason;
  switch (m_rows[row].reason) {
    case Reason::None:
      break;
    case Reason::ListedTwice:
      reason = kListedTwice;
      break;
    case Reason::SameNewName:
      reason = kSameNewName;
      break;
    case Reason::TargetExists:
      reason = kTargetExists;
      break;
    case Reason::BadFileName:
      reason = platform::kBadFileNameDescription;
      break;
  }
  return {m_paths.At(row), Target(row), m_rows[row].outcome, reason};
}

std::string_view RenamePlan::Target(std::size_t row) const {
  const std::size_t begin = row == 0 ? 0 : m_rows[row - 1].targetEnd;
  return std::string_view(m_targets).substr(begin, m_rows[row].targetEnd - begin);
}

void RenamePlan::Refuse(std::size_t row, Reason reason) {
  m_rows[row].outcome = Outcome::Refused;
  m_rows[row].reason = reason;
}

RenamePlan PlanRenames(platform::FileSystem& files, PackedStrings paths,
                       const std::string& newExtension) {
  using Reason = RenamePlan::Reason;
  RenamePlan plan;
  plan.m_paths = std::move(paths);
  const auto path = [&](std::size_t i) { return plan.m_paths.At(i); };
  const std::size_t count = plan.m_paths.Count();
  plan.m_rows.resize(count);

  // Every new path, written once into a buffer that never moves, so that
  // the tables below can hold views of them.
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += path(i).size() + 1 + newExtension.size();
  plan.m_targets.reserve(bytes);
  for (std::size_t i = 0; i < count; ++i) {
    rename::AppendReplacedExtension(plan.m_targets, path(i), newExtension);
    plan.m_rows[i].targetEnd = plan.m_targets.size();
  }
  const auto target = [&](std::size_t i) { return plan.Target(i); };

  // Rows grouped by the folder of their path. A new path that is let
  // through never leaves that folder, so two rows can only clash within one
  // folder: every check below takes one folder's rows at a time, with tables
  // small enough to stay in cache. Rows of one folder mostly come together,
  // so a row whose folder is its predecessor's needs no lookup.
  std::vector<std::size_t> groupOf(count, 0);
  std::vector<std::size_t> groupSizes;
  {
    auto folders = MakeTable(0, [&](std::size_t i) { return FolderPart(path(i)); });
    std::string_view previousFolder;
    for (std::size_t i = 0; i < count; ++i) {
      const std::string_view folder = FolderPart(path(i));
      if (i > 0 && folder == previousFolder) {
        groupOf[i] = groupOf[i - 1];
      } else {
        const std::size_t first = folders.Add(i);
        if (first == i) {
          groupOf[i] = groupSizes.size();
          groupSizes.push_back(0);
        } else {
          groupOf[i] = groupOf[first];
        }
      }
      ++groupSizes[groupOf[i]];
      previousFolder = folder;
    }
  }
  // Each group's rows side by side, groups in the order first met.
  std::vector<std::size_t> starts(groupSizes.size() + 1, 0);
  for (std::size_t g = 0; g < groupSizes.size(); ++g) starts[g + 1] = starts[g] + groupSizes[g];
  std::vector<std::size_t> members(count);
  {
    std::vector<std::size_t> filled(starts.begin(), starts.end() - 1);
    for (std::size_t i = 0; i < count; ++i) members[filled[groupOf[i]]++] = i;
  }

  const auto renames = [&](std::size_t i) { return plan.m_rows[i].outcome == Outcome::Rename; };
  // What the checks within a folder found of a row before it is refused.
  enum class Mark : std::uint8_t { None, ListedTwice, SameNewName };
  std::vector<Mark> marked(count, Mark::None);
  std::string scratch;
  PackedStrings names;
  for (std::size_t g = 0; g < groupSizes.size(); ++g) {
    const auto begin = members.begin() + static_cast<std::ptrdiff_t>(starts[g]);
    const auto end = members.begin() + static_cast<std::ptrdiff_t>(starts[g + 1]);
    // Within a folder two paths are the same when their names are, and so
    // are two new paths that stay in it: the tables take the names only.
    const std::size_t folderLength = FolderPart(path(*begin)).size();
    const auto name = [&](std::size_t i) { return path(i).substr(folderLength); };
    const auto newName = [&](std::size_t i) { return target(i).substr(folderLength); };

    // A path met again marks both rows; the table gives the first of them.
    {
      auto seen = MakeTable(groupSizes[g], name);
      for (auto i = begin; i != end; ++i) {
        const std::size_t first = seen.Add(*i);
        if (first != *i) marked[*i] = marked[first] = Mark::ListedTwice;
      }
    }
    std::size_t renaming = 0;
    for (auto i = begin; i != end; ++i) {
      if (marked[*i] == Mark::ListedTwice) {
        plan.Refuse(*i, Reason::ListedTwice);
      } else if (target(*i) == path(*i)) {
        plan.m_rows[*i].outcome = Outcome::Unchanged;
      } else if (!rename::StaysInFolder(path(*i), target(*i))) {
        plan.Refuse(*i, Reason::BadFileName);
      } else {
        plan.m_rows[*i].outcome = Outcome::Rename;
        ++renaming;
      }
    }

    // Two rows after one new name: both are refused. The table stays, to
    // find the rows whose new name a listing of the folder shows.
    auto wanted = MakeTable(renaming, newName);
    for (auto i = begin; i != end; ++i) {
      if (!renames(*i)) continue;
      const std::size_t first = wanted.Add(*i);
      if (first != *i) marked[*i] = marked[first] = Mark::SameNewName;
    }
    for (auto i = begin; i != end; ++i) {
      if (marked[*i] == Mark::SameNewName) {
        plan.Refuse(*i, Reason::SameNewName);
        --renaming;
      }
    }

    // The new names still wanted, against the disk.
    if (renaming == 0) continue;
    const bool listed =
        renaming >= kListFolderFrom && ListEntries(files, FolderOf(path(*begin)), names);
    // A listing shows a name it cannot spell with "?" in its place; such a
    // name has to be looked up by itself, as has every name of a folder that
    // is not listed.
    for (auto i = begin; i != end; ++i) {
      if (renames(*i) && (!listed || !platform::IsWellFormed(newName(*i))) &&
          Taken(files, path(*i), target(*i), scratch)) {
        plan.Refuse(*i, Reason::TargetExists);
      }
    }
    if (!listed) continue;
    for (std::size_t n = 0; n < names.Count(); ++n) {
      const std::size_t row = wanted.Find(names.At(n));
      if (row != wanted.kNone && renames(row) && platform::IsWellFormed(newName(row))) {
        plan.Refuse(row, Reason::TargetExists);
      }
    }
  }
  return plan;
}

}  // namespace tessaline::batch
