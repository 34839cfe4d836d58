/*
 * Runs Undo Last Run: it finds the newest run in the journals, asks the user about it, then has
 * UndoRun put its files back while WindowUndo moves the bar, yields and reports each file that
 * stays. Every window action is a numbered step of one Steps bound to kUndoLocation, so a failure
 * is reported under that step's number. A busy journal store gets the still-going message instead
 * of a report.
 */
#include "rename/undo_last_run.h"

#include <optional>

#include "platform/failure.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"
#include "rename/running_flag.h"
#include "rename/undo.h"

namespace tessaline::rename {

namespace {

// The window's undo: the bar, a yield and the wait pointer before each file,
// and one error report for each file that does not go back.
class WindowUndo : public UndoObserver {
 public:
  WindowUndo(platform::Services& services, platform::Steps& steps)
      : m_services(services), m_steps(steps) {}

  // Called for each file; done over total sets the bar's percentage, so 3 of 12 files sets 25.
  void Next(std::size_t done, std::size_t total, const journal::JournalEntry& entry) override {
    platform::Services& services = m_services;
    m_steps.Do(206, [&] {
      services.progressBar.SetValue(static_cast<double>(done) / static_cast<double>(total) * 100.0);
    });
    m_steps.Do(206, [&] {
      std::string text(kUndoing);
      text += GetFileName(NameNow(entry));
      services.progressBar.SetText(text);
    });
    m_steps.Do(206, [&] { services.eventLoop.Yield(); });
    m_steps.Do(206, [&] { services.pointer.Set(platform::kPointerWait); });
  }

  void NotBack(const std::string& path, const std::string& reason) override {
    m_steps.Do(208, [&] { throw platform::Failure(platform::kErrOther, path + ": " + reason); });
  }

 private:
  platform::Services& m_services;
  platform::Steps& m_steps;
};

}  // namespace

void UndoLastRun::Start() {
  if (m_running) return;
  const RunningFlag running(m_running);

  platform::Services& services = m_services;
  platform::Steps steps(services.errorReport, kUndoLocation);
  const auto tell = [&](std::string_view text, platform::MessageButtons buttons) {
    return services.dialogs.ShowMessage(std::string(text), services.applicationTitle, buttons,
                                        platform::MessageIcon::None);
  };

  std::optional<LastRun> run;
  bool looked = false;
  bool going = false;
  // A busy failure from the lookup becomes the still-going message. Any other failure leaves the
  // lambda before looked is set, so Start stops at the test below.
  steps.Do(202, [&] {
    try {
      run = FindLastRun(m_journals);
    } catch (const platform::Failure& failure) {
      if (failure.Number() != platform::kErrBusy) throw;
      going = true;
    }
    looked = true;
  });
  if (!looked) return;
  if (going) {
    steps.Do(218, [&] { tell(kRunStillGoing, platform::MessageButtons::Ok); });
    return;
  }
  if (!run) {
    steps.Do(218, [&] { tell(kNothingToUndo, platform::MessageButtons::Ok); });
    return;
  }
  bool yes = false;
  steps.Do(204, [&] {
    // Only an explicit Yes goes on; a No, or a dialog that fails, leaves yes false.
    yes = tell(UndoQuestion(*run, HomeFolder()), platform::MessageButtons::YesNo) ==
          platform::MessageAnswer::Yes;
  });
  if (!yes) return;

  WindowUndo observer(services, steps);
  // Each file's progress, and each file that will not go back, reaches the window through observer
  // during this call.
  const UndoSummary summary = UndoRun(m_renamer, *run, observer);

  // The pointer and the bar go back to rest whatever the undo found.
  steps.Do(212, [&] { services.pointer.Set(platform::kPointerDefault); });
  steps.Do(212, [&] { services.progressBar.SetValue(0); });
  steps.Do(212, [&] { services.progressBar.SetText(std::string(kProgressBarRestText)); });
  // For a damaged journal, its message takes the place of both the journal-failure report and the
  // done message.
  if (run->damaged) {
    steps.Do(216,
             [&] { tell(DamagedText(run->path, run->readable), platform::MessageButtons::Ok); });
    return;
  }
  if (!summary.journalFailure.empty()) {
    steps.Do(214, [&] { throw platform::Failure(platform::kErrOther, summary.journalFailure); });
  }
  steps.Do(216, [&] { tell(kDone, platform::MessageButtons::Ok); });
}

}  // namespace tessaline::rename
