#include "console/undo_command.h"

#include <exception>
#include <optional>
#include <ostream>

#include "console/shell_quote.h"
#include "platform/failure.h"
#include "rename/undo.h"

namespace tessaline::console {

namespace {

class ConsoleUndo : public rename::UndoObserver {
 public:
  explicit ConsoleUndo(std::ostream& errors) : m_errors(errors) {}
  void NotBack(const std::string& path, const std::string& reason) override {
    m_errors << Printable(path) << ": " << reason << '\n';
  }

 private:
  std::ostream& m_errors;
};

}  // namespace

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
  // Said first, so that an older run than the user thought is seen as such.
  const std::size_t files = run->toPutBack.size();
  out << "Undoing " << Printable(rename::TheRun(run->journal, rename::HomeFolder())) << ": "
      << files << (files == 1 ? " file goes back.\n" : " files go back.\n");
  ConsoleUndo observer(errors);
  const rename::UndoSummary summary = rename::UndoRun(renamer, *run, observer);
  if (run->damaged) errors << Printable(rename::DamagedText(run->path, run->readable)) << '\n';
  if (!summary.journalFailure.empty()) errors << Printable(summary.journalFailure) << '\n';
  // Files found under their old names already (renames of a stopped run
  // that never happened among them) did not go anywhere.
  const std::size_t moved = summary.back - summary.alreadyBack;
  out << moved << " of " << summary.total - summary.alreadyBack
      << " files went back to their old names";
  if (summary.gone) out << "; " << summary.gone << " gone";
  if (summary.failed) out << "; " << summary.failed << " could not";
  if (summary.alreadyBack) {
    out << "; " << summary.alreadyBack
        << (summary.alreadyBack == 1 ? " was under its old name already"
                                     : " were under their old names already");
  }
  out << ".\n";
  const bool clean =
      !run->damaged && summary.journalFailure.empty() && summary.back == summary.total;
  return clean ? 0 : 1;
}

}  // namespace tessaline::console
