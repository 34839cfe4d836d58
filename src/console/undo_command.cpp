#include "console/undo_command.h"

#include <exception>
#include <optional>
#include <ostream>

#include "console/shell_quote.h"
#include "platform/failure.h"
#include "rename/undo.h"

namespace tessaline::console {

int UndoLastRunOnConsole(platform::JournalStore& store, platform::Renamer& renamer,
                         std::ostream& out, std::ostream& errors) {
  std::optional<rename::LastRun> run;
  try {
    run = rename::FindLastRun(store);
  } catch (const platform::Failure& failure) {
    if (failure.Number() == platform::kErrBusy) {
      errors << rename::kRunStillGoing << '\n';
    } else {
      errors << Printable(failure.Description()) << '\n';
    }
    return 1;
  } catch (const std::exception& error) {
    errors << Printable(store.Location()) << ": " << error.what() << '\n';
    return 1;
  }
  if (!run) {
    errors << rename::kNothingToUndo << '\n';
    return 1;
  }
  std::size_t failed = 0;
  for (const journal::JournalEntry* entry : run->toPutBack) {
    try {
      rename::PutBack(renamer, *entry);
    } catch (const std::exception& error) {
      ++failed;
      errors << Printable(rename::NameNow(*entry)) << ": " << error.what() << '\n';
    }
  }
  bool marked = false;
  if (run->damaged) {
    errors << Printable(rename::DamagedText(run->path, run->readable)) << '\n';
  } else if (failed == 0) {
    // Only a run whose every file is back is done with; otherwise the next
    // undo takes it again and tries the files still renamed.
    try {
      rename::MarkUndone(*run);
      marked = true;
    } catch (const std::exception& error) {
      errors << Printable(run->path) << ": " << error.what() << '\n';
    }
  }
  const std::size_t total = run->toPutBack.size();
  out << (total - failed) << " of " << total << " files went back to their old names";
  if (failed) out << "; " << failed << " could not";
  out << ".\n";
  return marked ? 0 : 1;
}

}  // namespace tessaline::console
