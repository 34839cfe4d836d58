#include "rename/undo.h"

#include <algorithm>
#include <exception>

#include "journal/journaling_file_system.h"
#include "platform/failure.h"
#include "platform/path_parts.h"
#include "rename/new_name.h"

namespace tessaline::rename {

namespace {

using journal::JournalEntry;

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A path the run could have renamed: absolute, with a name, and no step that
// leaves its folder or is not there.
bool PlainPath(std::string_view path) {
  if (!path.starts_with('/') || path.ends_with('/') || path.find('\0') != std::string_view::npos) {
    return false;
  }
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, slash - start);
    if (step == "." || step == "..") return false;
    start = slash + 1;
  }
  return true;
}

bool IsTemporaryName(std::string_view oldName, std::string_view name) {
  const std::string_view marker = platform::kCaseChangeMarker;
  if (name.starts_with(oldName) && name.substr(oldName.size()).starts_with(marker)) {
    return IsDigits(name.substr(oldName.size() + marker.size()));
  }
  const std::string_view shortMarker = marker.substr(1);
  return name.starts_with(shortMarker) && IsDigits(name.substr(shortMarker.size()));
}

// Whether a run could have written the entry: a rename within one folder
// that changes only what the naming rule changes, through a temporary name
// of that file if any.
bool CouldBeARunsRename(const JournalEntry& entry) {
  const std::string& from = entry.oldPath;
  const std::string& to = entry.newPath;
  if (!PlainPath(from) || !PlainPath(to)) return false;
  const std::size_t nameStart = NameStart(from);
  if (NameStart(to) != nameStart || from.compare(0, nameStart, to, 0, nameStart) != 0) {
    return false;
  }
  const std::string_view oldName = std::string_view(from).substr(nameStart);
  const std::string_view newName = std::string_view(to).substr(nameStart);
  if (!IsNamingRuleChange(oldName, newName)) return false;
  if (entry.temporaryPath.empty()) return true;
  const std::string& temporary = entry.temporaryPath;
  return PlainPath(temporary) && NameStart(temporary) == nameStart &&
         temporary.compare(0, nameStart, from, 0, nameStart) == 0 &&
         IsTemporaryName(oldName, std::string_view(temporary).substr(nameStart));
}

std::optional<platform::FileIdentity> IdentityAt(platform::Renamer& renamer,
                                                 const std::string& path) {
  try {
    return renamer.Identify(path);
  } catch (const platform::Failure& failure) {
    if (failure.Number() == platform::kErrPathNotFound) return std::nullopt;
    throw;
  }
}

}  // namespace

std::string DamagedText(const std::string& path, std::size_t records) {
  return path + ": damaged journal, " + std::to_string(records) +
         (records == 1 ? " record readable" : " records readable");
}

std::string FormerText(const std::string& path) {
  return path + ": made by an earlier version of Tessaline Works; it cannot be undone safely";
}

std::optional<LastRun> FindLastRun(platform::JournalStore& store) {
  for (const platform::JournalListing& listing : journal::ListJournals(store)) {
    LastRun run;
    run.name = listing.name;
    run.path = platform::JoinedPath(store.Location(), listing.name);
    run.held = store.Open(listing.name);
    run.journal = journal::ReadJournal(run.held->Bytes());
    using State = journal::Journal::State;
    if (run.journal.undone || run.journal.state == State::Empty) continue;
    if (run.journal.state == State::Former) {
      throw platform::Failure(platform::kErrOther, FormerText(run.path));
    }
    run.damaged = run.journal.state == State::Damaged;
    run.readable = run.journal.records;
    for (auto entry = run.journal.entries.rbegin(); entry != run.journal.entries.rend(); ++entry) {
      if (!CouldBeARunsRename(*entry)) {
        // Nothing of it is obeyed past this point: what stands before it in
        // the run went first, so it goes back last.
        run.damaged = true;
        run.readable = static_cast<std::size_t>(run.journal.entries.rend() - entry) - 1;
        run.toPutBack.clear();
        continue;
      }
      // A failed rename left its file where it was, unless a step on the way
      // could not be taken back and left it under a temporary name.
      if (!entry->failed || !entry->temporaryPath.empty()) run.toPutBack.push_back(&*entry);
    }
    if (!run.toPutBack.empty() || run.damaged) return run;
  }
  return std::nullopt;
}

const std::string& NameNow(const JournalEntry& entry) {
  return entry.failed ? entry.temporaryPath : entry.newPath;
}

PutBackResult PutBack(platform::Renamer& renamer, const JournalEntry& entry) {
  if (!entry.temporaryPath.empty() && IdentityAt(renamer, entry.temporaryPath) == entry.file) {
    renamer.Rename(entry.temporaryPath, entry.oldPath, {});
    return PutBackResult::Moved;
  }
  const std::optional<platform::FileIdentity> atNew = IdentityAt(renamer, entry.newPath);
  if (atNew == entry.file) {
    // On a disk that ignores letter case the old name may lead to the file
    // too; the rename sees the same file and changes only the case.
    renamer.Rename(entry.newPath, entry.oldPath, {});
    return PutBackResult::Moved;
  }
  if (IdentityAt(renamer, entry.oldPath) == entry.file || entry.failed || entry.uncertain) {
    return PutBackResult::AlreadyBack;
  }
  if (atNew) throw platform::Failure(platform::kErrOther, std::string(kNotTheRunsFile));
  throw platform::Failure(platform::kErrPathNotFound, "No such file or directory");
}

void MarkUndone(LastRun& run) {
  std::string mark;
  journal::AppendMark(mark, journal::RecordKind::Undone);
  run.held->ReplaceTail(run.journal.validLength, mark);
  run.journal.undone = true;
}

}  // namespace tessaline::rename
