#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_format.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"

namespace tessaline::rename {

inline constexpr std::string_view kNothingToUndo = "There is no run to undo.";
inline constexpr std::string_view kRunStillGoing = "A run is still going; undo it when it ends.";
inline constexpr std::string_view kNotTheRunsFile = "not the file this run renamed";

// "path: damaged journal, N records readable"
std::string DamagedText(const std::string& path, std::size_t records);
// "path: made by an earlier version of Tessaline Works; it cannot be undone safely"
std::string FormerText(const std::string& path);

// The newest run that is not undone yet, from its journal, held so that no
// run or other undo works on it meanwhile.
struct LastRun {
  std::string name;  // of the journal
  std::string path;  // of the journal, as the user would look for it
  std::unique_ptr<platform::HeldJournal> held;
  journal::Journal journal;
  // The entries whose files may have to go back, newest first.
  std::vector<const journal::JournalEntry*> toPutBack;
  // Whatever the journal holds that no run writes: told and never obeyed.
  bool damaged = false;
  std::size_t readable = 0;  // records before the damage
};

// Finds the run to undo: the newest journal not marked undone that has a
// file to put back. Nothing when there is none. Throws Failure when the
// newest run is still going (kErrBusy), when a journal may not be trusted,
// or when it was written by an earlier version: undoing an older run while
// a newer one stays as it is would mix the two.
std::optional<LastRun> FindLastRun(platform::JournalStore& store);

enum class PutBackResult { Moved, AlreadyBack };

// Gives the file of one rename its old name again, with the rename that
// never replaces a file, when the file now at the new name (or at the
// temporary name on its way) is the very file the run renamed. A file
// already back, or whose rename never happened, needs nothing. Throws
// Failure when the file cannot go back, kNotTheRunsFile when another file
// has taken its name.
PutBackResult PutBack(platform::Renamer& renamer, const journal::JournalEntry& entry);

// The name a file of the run has now, as far as the journal knows.
const std::string& NameNow(const journal::JournalEntry& entry);

// Marks the run undone, so that the next undo finds the run before it.
void MarkUndone(LastRun& run);

}  // namespace tessaline::rename
