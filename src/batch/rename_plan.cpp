#include "batch/rename_plan.h"

#include <algorithm>
#include <cctype>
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

struct FolderAndName {
  std::string folder;
  std::string name;
};

FolderAndName Split(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// A listing shows a name it cannot spell with "?" in its place; such a name
// has to be looked up by itself.
bool ListingSpells(const std::string& name) {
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
std::optional<std::unordered_set<std::string>> EntryNames(platform::FileSystem& files,
                                                          const std::string& folder) {
  std::unordered_set<std::string> names;
  try {
    files.ListFiles(folder, "*", [&](const std::string& name) { names.insert(name); });
    files.ListSubFolders(folder, [&](const platform::SubFolder& sub) { names.insert(sub.name); });
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return names;
}

bool Taken(platform::FileSystem& files, const PlannedRename& row,
           const std::unordered_set<std::string>* names, const std::string& name) {
  if (names && ListingSpells(name)) return names->contains(name);
  // Where letter case is ignored, a new name differing from the old one only
  // in case leads to the file itself; the rename tells the two apart.
  if (EqualIgnoringAsciiCase(row.path, row.target)) return false;
  return files.IsExistingFile(row.target);
}

void RefuseTakenNames(platform::FileSystem& files, std::vector<PlannedRename>& rows) {
  std::unordered_map<std::string, std::vector<std::size_t>> byFolder;
  std::vector<std::string> folderOrder;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].outcome != Outcome::Rename) continue;
    std::string folder = Split(rows[i].target).folder;
    auto [entry, added] = byFolder.try_emplace(std::move(folder));
    if (added) folderOrder.push_back(entry->first);
    entry->second.push_back(i);
  }
  for (const std::string& folder : folderOrder) {
    const std::vector<std::size_t>& members = byFolder[folder];
    std::optional<std::unordered_set<std::string>> names;
    if (members.size() >= kListFolderFrom) names = EntryNames(files, folder);
    for (std::size_t i : members) {
      if (Taken(files, rows[i], names ? &*names : nullptr, Split(rows[i].target).name)) {
        Refuse(rows[i], kTargetExists);
      }
    }
  }
}

}  // namespace

std::vector<PlannedRename> PlanRenames(platform::FileSystem& files,
                                       const std::vector<std::string>& paths,
                                       const std::string& newExtension) {
  std::vector<PlannedRename> rows;
  rows.reserve(paths.size());
  std::unordered_map<std::string_view, std::size_t> listed;
  listed.reserve(paths.size());
  for (const std::string& path : paths) ++listed[path];

  for (const std::string& path : paths) {
    PlannedRename row;
    row.path = path;
    row.target = rename::ReplaceExtension(path, newExtension);
    if (listed[path] > 1) {
      Refuse(row, kListedTwice);
    } else if (row.target == path) {
      row.outcome = Outcome::Unchanged;
    } else if (!rename::StaysInFolder(path, row.target)) {
      Refuse(row, platform::kBadFileNameDescription);
    } else {
      row.outcome = Outcome::Rename;
    }
    rows.push_back(std::move(row));
  }

  std::unordered_map<std::string_view, std::size_t> targets;
  targets.reserve(rows.size());
  for (const PlannedRename& row : rows) {
    if (row.outcome == Outcome::Rename) ++targets[row.target];
  }
  for (PlannedRename& row : rows) {
    if (row.outcome == Outcome::Rename && targets[row.target] > 1) Refuse(row, kSameNewName);
  }

  RefuseTakenNames(files, rows);
  return rows;
}

}  // namespace tessaline::batch
