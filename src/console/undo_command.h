#pragma once

#include <iosfwd>

#include "platform/journal_store.h"
#include "platform/renamer.h"

namespace tessaline::console {

// Undo for a terminal: every file of the last run goes back without a
// question; each failure is written to `errors` as "path: reason", names
// quoted as the batch mode quotes them, then one summary line to `out`.
// Gives the exit status: 0 when every file went back, 1 otherwise (and when
// there is no run to undo, the newest is still going, or its journal cannot
// be trusted or is damaged).
int UndoLastRunOnConsole(platform::JournalStore& store, platform::Renamer& renamer,
                         std::ostream& out, std::ostream& errors);

}  // namespace tessaline::console
