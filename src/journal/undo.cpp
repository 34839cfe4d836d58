#include "journal/undo.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "journal/journaling_file_system.h"
#include "platform/failure.h"

namespace tessaline::journal {

std::optional<LastRun> FindLastRun(platform::JournalStore& store) {
  std::vector<std::pair<std::uint64_t, std::string>> journals;
  for (std::string& name : store.List()) {
    if (const std::uint64_t number = JournalNumber(name)) journals.emplace_back(number, name);
  }
  std::sort(journals.begin(), journals.end(), std::greater<>());
  for (const auto& [number, name] : journals) {
    // A journal that cannot be read is reported, not passed over: undoing an
    // older run while a newer one stays as it is would mix the two.
    LastRun run{name, ReadJournal(store.Read(name)), {}};
    if (run.journal.undone) continue;
    for (auto entry = run.journal.entries.rbegin(); entry != run.journal.entries.rend(); ++entry) {
      // A failed rename left its file where it was, unless a step on the way
      // could not be taken back and left it under a temporary name.
      if (!entry->failed || !entry->temporaryPath.empty()) run.toPutBack.push_back(&*entry);
    }
    if (!run.toPutBack.empty()) return run;
  }
  return std::nullopt;
}

const std::string& NameNow(const JournalEntry& entry) {
  return entry.failed ? entry.temporaryPath : entry.newPath;
}

void PutBack(platform::FileSystem& files, platform::Renamer& renamer, const JournalEntry& entry) {
  const auto exists = [&](const std::string& path) { return files.IsExistingFile(path); };
  // Killed between the steps of a rename through a temporary name, or left
  // there by a step that could not be taken back.
  if (!entry.temporaryPath.empty() && !exists(entry.oldPath) &&
      (entry.failed || !exists(entry.newPath)) && exists(entry.temporaryPath)) {
    renamer.Rename(entry.temporaryPath, entry.oldPath, {});
    return;
  }
  if (entry.failed) return;
  if (exists(entry.oldPath)) {
    // Back already (an undo that was itself cut short), or a rename that
    // never happened, its new name being another file's.
    if (!exists(entry.newPath) || entry.uncertain) return;
  }
  renamer.Rename(entry.newPath, entry.oldPath, {});
}

void MarkUndone(platform::JournalStore& store, const LastRun& run) {
  std::string mark;
  AppendMark(mark, RecordKind::Undone);
  store.ReplaceTail(run.name, run.journal.validLength, mark);
}

int UndoLastRunOnConsole(platform::JournalStore& store, platform::FileSystem& files,
                         platform::Renamer& renamer, std::ostream& out, std::ostream& errors) {
  std::optional<LastRun> run;
  try {
    run = FindLastRun(store);
  } catch (const std::exception& error) {
    errors << store.Location() << ": " << error.what() << '\n';
    return 1;
  }
  if (!run) {
    errors << "There is no run to undo.\n";
    return 1;
  }
  std::size_t failed = 0;
  for (const JournalEntry* entry : run->toPutBack) {
    try {
      PutBack(files, renamer, *entry);
    } catch (const std::exception& error) {
      ++failed;
      errors << NameNow(*entry) << ": " << error.what() << '\n';
    }
  }
  bool marked = true;
  try {
    MarkUndone(store, *run);
  } catch (const std::exception& error) {
    marked = false;
    errors << store.Location() << '/' << run->name << ": " << error.what() << '\n';
  }
  const std::size_t total = run->toPutBack.size();
  out << (total - failed) << " of " << total << " files went back to their old names";
  if (failed) out << "; " << failed << " could not";
  out << ".\n";
  return failed == 0 && marked ? 0 : 1;
}

}  // namespace tessaline::journal
