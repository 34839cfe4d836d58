#pragma once

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "journal/journal_format.h"
#include "platform/files.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"

namespace tessaline::journal {

// The newest run that is not undone yet, from its journal.
struct LastRun {
  std::string name;  // of the journal
  Journal journal;
  // The entries whose files go back, newest first.
  std::vector<const JournalEntry*> toPutBack;
};

// Finds the run to undo: the newest journal not marked undone that has a file
// to put back. Nothing when there is none.
std::optional<LastRun> FindLastRun(platform::JournalStore& store);

// Gives the file of one rename its old name again, with the rename that never
// replaces a file. A file already under its old name, or one whose rename
// never happened, needs nothing. Throws Failure when the file cannot go back.
void PutBack(platform::FileSystem& files, platform::Renamer& renamer, const JournalEntry& entry);

// The name a file of the run has now, as far as the journal knows.
const std::string& NameNow(const JournalEntry& entry);

// Marks the run undone, so that the next undo finds the run before it. A torn
// tail the journal may have is cut off first, or the mark would not be read.
void MarkUndone(platform::JournalStore& store, const LastRun& run);

// Undo for a front end without a window: every file of the last run goes back
// without a question; each failure is written to `errors` as "path: reason",
// then one summary line to `out`. Gives the exit status: 0 when every file
// went back, 1 otherwise (and when there is no run to undo).
int UndoLastRunOnConsole(platform::JournalStore& store, platform::FileSystem& files,
                         platform::Renamer& renamer, std::ostream& out, std::ostream& errors);

}  // namespace tessaline::journal
