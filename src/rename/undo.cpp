#include "rename/undo.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <unordered_set>

#include "journal/journal_writer.h"
#include "platform/failure.h"
#include "platform/path_parts.h"
#include "rename/new_name.h"

namespace tessaline::rename {

namespace {

using journal::JournalEntry;

// The coarsest step a file system keeps birth times in (FAT: two seconds).
constexpr std::int64_t kCoarsestBirthStep = 2'000'000'000;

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

bool NeedsPuttingBack(const JournalEntry& entry) {
  if (entry.outcome != JournalEntry::Outcome::Open) return false;
  // A failed rename left its file where it was, unless a step on the way
  // could not be taken back and left it under a temporary name.
  return !entry.failed || !entry.temporaryPath.empty();
}

constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// "13 Dec 21:04", or "13 Dec 2025 21:04" when not in the year of `now`; the
// month's name in English, as every text of the program.
std::string WhenText(std::int64_t nanoseconds, std::time_t now) {
  const std::time_t when = static_cast<std::time_t>(nanoseconds / 1'000'000'000);
  std::tm at{};
  std::tm today{};
  if (const std::tm* local = std::localtime(&now)) today = *local;
  const std::tm* local = std::localtime(&when);
  if (!local) return "an unknown time";
  at = *local;
  char clock[8];
  std::snprintf(clock, sizeof clock, "%02d:%02d", at.tm_hour, at.tm_min);
  std::string text =
      std::to_string(at.tm_mday) + ' ' + kMonths[static_cast<std::size_t>(at.tm_mon) % 12];
  if (at.tm_year != today.tm_year) text += ' ' + std::to_string(at.tm_year + 1900);
  return text + ' ' + clock;
}

std::string ShownFolder(std::string_view folder, std::string_view home) {
  if (!home.empty() && home != "/" && folder.starts_with(home) &&
      (folder.size() == home.size() || folder[home.size()] == '/')) {
    return "~" + std::string(folder.substr(home.size()));
  }
  return std::string(folder);
}

// The deepest folder all `folders` lie in.
std::string_view SharedFolder(std::string_view a, std::string_view b) {
  std::size_t shared = 0;
  while (shared < a.size() && shared < b.size() && a[shared] == b[shared]) ++shared;
  if (shared == a.size() && (shared == b.size() || b[shared] == '/')) return a;
  if (shared == b.size() && a[shared] == '/') return b;
  const std::size_t slash = a.rfind('/', shared == 0 ? 0 : shared - 1);
  return a.substr(0, slash == 0 || slash == std::string_view::npos ? 1 : slash);
}

// The folder the entries' files share, how many folders they lie in and
// the first of them.
std::string_view WhereText(const std::vector<JournalEntry>& entries, std::size_t& folders,
                           std::string_view& first) {
  std::string_view shared;
  std::string_view last;
  std::unordered_set<std::string_view> seen;
  for (const JournalEntry& entry : entries) {
    const std::string_view folder = platform::FolderOf(entry.oldPath);
    if (folder == last) continue;
    if (seen.empty()) {
      shared = folder;
      first = folder;
    } else {
      shared = SharedFolder(shared, folder);
    }
    last = folder;
    seen.insert(folder);
  }
  folders = seen.size();
  return shared;
}

}  // namespace

std::string DamagedText(const std::string& path, std::size_t records) {
  return path + ": damaged journal, " + std::to_string(records) +
         (records == 1 ? " record readable" : " records readable") +
         "; what it names went back as far as it could. To undo the runs before it, remove "
         "this journal.";
}

std::string FormerText(const std::string& path) {
  return path +
         ": made by an earlier version of Tessaline Works; it cannot be undone safely. To undo "
         "the runs before it, remove this journal.";
}

std::string NewerText(const std::string& path) {
  return path +
         ": made by a newer version of Tessaline Works; undo it with that version. To undo the "
         "runs before it here, remove this journal.";
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && home[0] == '/' ? std::string(platform::WithoutTrailingSeparators(home))
                                : std::string();
}

std::string TheRun(const journal::Journal& journal, std::string_view home, std::time_t now) {
  std::size_t folders = 0;
  std::string_view first;
  const std::string_view shared = WhereText(journal.entries, folders, first);
  std::string where;
  if (folders == 0) {
    where = "no folder";
  } else if (shared == "/" && folders > 1) {
    // Sharing only the root says nothing: the first folder says more.
    where = ShownFolder(first, home) + " and " + std::to_string(folders - 1) +
            (folders == 2 ? " more folder" : " more folders");
  } else {
    where = ShownFolder(shared, home);
  }
  if (journal.run.started == 0) return "the run in " + where;
  return "the run of " + WhenText(journal.run.started, now) + " in " + where;
}

std::string UndoQuestion(const LastRun& run, std::string_view home, std::time_t now) {
  const std::size_t files = run.toPutBack.size();
  std::string text = "Undo " + TheRun(run.journal, home, now);
  text += files == 1 ? ": 1 file goes back?" : ": " + std::to_string(files) + " files go back?";
  return text;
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
    if (run.journal.state == State::Newer) {
      throw platform::Failure(platform::kErrOther, NewerText(run.path));
    }
    run.damaged = run.journal.state == State::Damaged;
    run.readable = run.journal.entries.size();
    const std::vector<JournalEntry>& entries = run.journal.entries;
    for (std::size_t i = entries.size(); i-- > 0;) {
      if (!CouldBeARunsRename(entries[i])) {
        // Nothing of it is obeyed past this point: what stands before it in
        // the run went first, so it goes back last.
        run.damaged = true;
        run.readable = i;
        run.toPutBack.clear();
        continue;
      }
      if (NeedsPuttingBack(entries[i])) run.toPutBack.push_back(i);
    }
    if (!run.toPutBack.empty() || run.damaged) return run;
  }
  return std::nullopt;
}

const std::string& NameNow(const JournalEntry& entry) {
  return entry.failed ? entry.temporaryPath : entry.newPath;
}

const platform::DeviceFacts& RunFileCheck::FactsOf(std::uint64_t device, const std::string& path) {
  const auto known = m_devices.find(device);
  if (known != m_devices.end()) return known->second;
  return m_devices.emplace(device, m_renamer.FactsOfDevice(std::string(platform::FolderOf(path))))
      .first->second;
}

std::optional<bool> RunFileCheck::IsRunsFile(const std::string& path, const JournalEntry& entry) {
  if (m_journal.version < 3) {
    // The previous version recorded each file's own birth time.
    try {
      return m_renamer.Identify(path) == entry.previousIdentity;
    } catch (const platform::Failure& failure) {
      if (failure.Number() == platform::kErrPathNotFound) return std::nullopt;
      throw;
    }
  }
  platform::FileLook look;
  try {
    look = m_renamer.Look(path);
  } catch (const platform::Failure& failure) {
    if (failure.Number() == platform::kErrPathNotFound) return std::nullopt;
    throw;
  }
  const journal::RecordedFile& file = entry.file;
  if (look.device != file.device || look.inode != file.inode || look.kind != file.kind) {
    return false;
  }
  // A file born after the run began cannot be one it renamed, whatever inode
  // it took. Birth times kept in coarse steps are compared by the step the
  // bound falls in: a file born in that step may be younger than the run.
  const platform::DeviceFacts& facts = FactsOf(look.device, path);
  if (facts.births != platform::BirthClock::None && look.born != 0) {
    std::int64_t bound = m_journal.run.bornBefore;
    if (facts.births == platform::BirthClock::Ticked) bound = m_journal.run.tickedBefore;
    if (facts.births == platform::BirthClock::Stepped) {
      bound = m_journal.run.tickedBefore / kCoarsestBirthStep * kCoarsestBirthStep;
    }
    if (look.born >= bound) return false;
  }
  if (!file.handle.empty() && m_renamer.Handle(path) != file.handle) return false;
  return true;
}

namespace {

PutBackOutcome Failed(const std::string& path, std::string reason) {
  return {PutBackOutcome::Kind::Failed, path, std::move(reason)};
}

// Moves the run's file from `from` to its old name, then makes sure that the
// file now there is the one that was checked: another program may have
// replaced the file at `from` between the check and the move.
PutBackOutcome MoveBack(platform::Renamer& renamer, RunFileCheck& check, const JournalEntry& entry,
                        const std::string& from) {
  try {
    renamer.Rename(from, entry.oldPath, {});
  } catch (const platform::Failure& failure) {
    if (failure.Number() == platform::kErrFileExists) {
      return Failed(entry.oldPath, "taken by another file; " + from + " stays as it is");
    }
    return Failed(from, failure.Description());
  }
  std::optional<bool> moved;
  try {
    moved = check.IsRunsFile(entry.oldPath, entry);
  } catch (const std::exception& error) {
    return Failed(entry.oldPath,
                  std::string("moved back, but it could not be checked: ") + error.what());
  }
  if (moved.value_or(false)) return {PutBackOutcome::Kind::Moved, {}, {}};
  try {
    renamer.Rename(entry.oldPath, from, {});
  } catch (const std::exception& error) {
    return Failed(entry.oldPath, std::string(kNotTheRunsFile) + "; it came from " + from +
                                     " and could not go back there (" + error.what() + ")");
  }
  return Failed(from, std::string(kNotTheRunsFile));
}

}  // namespace

PutBackOutcome PutBack(platform::Renamer& renamer, RunFileCheck& check, const JournalEntry& entry) {
  try {
    if (!entry.temporaryPath.empty() &&
        check.IsRunsFile(entry.temporaryPath, entry).value_or(false)) {
      return MoveBack(renamer, check, entry, entry.temporaryPath);
    }
    const std::optional<bool> atNew = check.IsRunsFile(entry.newPath, entry);
    if (atNew.value_or(false)) {
      // On a disk that ignores letter case the old name may lead to the file
      // too; the rename sees the same file and changes only the case.
      return MoveBack(renamer, check, entry, entry.newPath);
    }
    const std::optional<bool> atOld = check.IsRunsFile(entry.oldPath, entry);
    if (atOld.value_or(false) || entry.failed || entry.uncertain) {
      return {PutBackOutcome::Kind::AlreadyBack, {}, {}};
    }
    // The run's file is under neither of its names: nothing can bring it
    // back. Whatever stands at the new name now is left alone.
    if (atNew) {
      return {PutBackOutcome::Kind::Gone, entry.newPath,
              std::string(kNotTheRunsFile) +
                  "; the run's file is under neither name, so it "
                  "cannot go back"};
    }
    return {PutBackOutcome::Kind::Gone, entry.newPath, std::string(kGone)};
  } catch (const std::exception& error) {
    return Failed(NameNow(entry), error.what());
  }
}

UndoSummary UndoRun(platform::Renamer& renamer, LastRun& run, UndoObserver& observer) {
  UndoSummary summary;
  summary.total = run.toPutBack.size();
  RunFileCheck check(renamer, run.journal);
  std::string outcomes;
  for (std::size_t i = 0; i < run.toPutBack.size(); ++i) {
    const std::size_t index = run.toPutBack[i];
    JournalEntry& entry = run.journal.entries[index];
    observer.Next(i + 1, summary.total, entry);
    const PutBackOutcome outcome = PutBack(renamer, check, entry);
    switch (outcome.kind) {
      case PutBackOutcome::Kind::AlreadyBack:
        ++summary.alreadyBack;
        [[fallthrough]];
      case PutBackOutcome::Kind::Moved:
        ++summary.back;
        entry.outcome = JournalEntry::Outcome::Back;
        journal::AppendOutcome(outcomes, journal::RecordKind::Back,
                               static_cast<std::uint32_t>(index));
        break;
      case PutBackOutcome::Kind::Gone:
        ++summary.gone;
        entry.outcome = JournalEntry::Outcome::Gone;
        journal::AppendOutcome(outcomes, journal::RecordKind::Gone,
                               static_cast<std::uint32_t>(index));
        observer.NotBack(outcome.path, outcome.reason);
        break;
      case PutBackOutcome::Kind::Failed:
        ++summary.failed;
        observer.NotBack(outcome.path, outcome.reason);
        break;
    }
  }
  // A damaged journal is told about and never marked, so that it stays in
  // the way until the user removes it; the previous version's journals know
  // no outcomes, only their end.
  if (run.damaged) return summary;
  const bool done = summary.failed == 0;
  if (run.journal.version < 3) {
    outcomes.clear();
    if (!done) return summary;
  }
  if (done) journal::AppendMark(outcomes, journal::RecordKind::Undone);
  if (outcomes.empty()) return summary;
  try {
    run.held->ReplaceTail(run.journal.validLength, outcomes);
    run.journal.validLength += outcomes.size();
    run.journal.undone = done;
    summary.undone = done;
  } catch (const std::exception& error) {
    summary.journalFailure = run.path + ": " + error.what();
  }
  return summary;
}

}  // namespace tessaline::rename
