#include "batch/rename_plan.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>
#include <unordered_set>

#include "platform/failure.h"
#include "platform/narrow_code.h"
#include "rename/new_name.h"

namespace tessaline::batch {

namespace {

using Outcome = PlannedRename::Outcome;

// From this many new names in one folder on, one listing of the folder is
// cheaper than a look per name.
constexpr std::size_t kListFolderFrom = 32;

void Refuse(PlannedRename& row, std::string_view reason) {
  row.outcome = Outcome::Refused;
  row.reason = reason;
}

// Where the name begins in a path: after its last separator.
std::size_t NameStart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

// The folder part of a path, as the file system takes it.
std::string FolderOf(std::string_view path) {
  const std::size_t start = NameStart(path);
  if (start == 0) return ".";
  if (start == 1) return "/";
  return std::string(path.substr(0, start - 1));
}

// Names looked up by view, so that no lookup copies the name it looks for.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>{}(name);
  }
};
using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;

// A listing shows a name it cannot spell with "?" in its place; such a name
// has to be looked up by itself.
bool ListingSpells(std::string_view name) {
  std::size_t pos = 0;
  while (pos < name.size()) {
    const bool question = name[pos] == '?';
    if (platform::NextNarrowCode(name, pos) == platform::kUnrepresentableCode && !question) {
      return false;
    }
  }
  return true;
}

bool EqualIgnoringAsciiCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Every entry of a folder, files and folders alike; nothing when the folder
// cannot be listed, so that its names are looked up one by one instead.
std::optional<NameSet> EntryNames(platform::FileSystem& files, const std::string& folder) {
  NameSet names;
  try {
    files.ListEntryNames(folder, [&](const std::string& name) { names.insert(name); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return names;
}

bool Taken(platform::FileSystem& files, const PlannedRename& row, const NameSet* names) {
  const std::string_view name = std::string_view(row.target).substr(NameStart(row.target));
  if (names && ListingSpells(name)) return names->contains(name);
  // Where letter case is ignored, a new name differing from the old one only
  // in case leads to the file itself; the rename tells the two apart.
  if (EqualIgnoringAsciiCase(row.path, row.target)) return false;
  return files.IsExistingFile(row.target);
}

void RefuseTakenNames(platform::FileSystem& files, std::vector<PlannedRename>& rows) {
  // Rows by the folder of their new name, folders in the order first met.
  std::unordered_map<std::string_view, std::vector<std::size_t>> byFolder;
  std::vector<std::string_view> folderOrder;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].outcome != Outcome::Rename) continue;
    const std::string_view target = rows[i].target;
    const std::string_view folder = target.substr(0, NameStart(target));
    auto [entry, added] = byFolder.try_emplace(folder);
    if (added) folderOrder.push_back(folder);
    entry->second.push_back(i);
  }
  for (const std::string_view folder : folderOrder) {
    const std::vector<std::size_t>& members = byFolder[folder];
    std::optional<NameSet> names;
    if (members.size() >= kListFolderFrom)
      names = EntryNames(files, FolderOf(rows[members.front()].target));
    for (std::size_t i : members) {
      if (Taken(files, rows[i], names ? &*names : nullptr)) Refuse(rows[i], kTargetExists);
    }
  }
}

}  // namespace

std::vector<PlannedRename> PlanRenames(platform::FileSystem& files, std::vector<std::string> paths,
                                       const std::string& newExtension) {
  std::vector<PlannedRename> rows(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) rows[i].path = std::move(paths[i]);

  // How often each path is listed, and each new name wanted; every row keeps
  // its count's place, so each path is looked up once.
  std::unordered_map<std::string_view, std::size_t> listed;
  listed.reserve(rows.size());
  std::vector<std::size_t*> timesListed(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    timesListed[i] = &listed[rows[i].path];
    ++*timesListed[i];
  }

  for (std::size_t i = 0; i < rows.size(); ++i) {
    PlannedRename& row = rows[i];
    row.target = rename::ReplaceExtension(row.path, newExtension);
    if (*timesListed[i] > 1) {
      Refuse(row, kListedTwice);
    } else if (row.target == row.path) {
      row.outcome = Outcome::Unchanged;
    } else if (!rename::StaysInFolder(row.path, row.target)) {
      Refuse(row, platform::kBadFileNameDescription);
    } else {
      row.outcome = Outcome::Rename;
    }
  }

  std::unordered_map<std::string_view, std::size_t> wanted;
  wanted.reserve(rows.size());
  std::vector<std::size_t*> timesWanted(rows.size(), nullptr);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].outcome != Outcome::Rename) continue;
    timesWanted[i] = &wanted[rows[i].target];
    ++*timesWanted[i];
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (timesWanted[i] && *timesWanted[i] > 1) Refuse(rows[i], kSameNewName);
  }

  RefuseTakenNames(files, rows);
  return rows;
}

}  // namespace tessaline::batch
