#include "rename/undo_last_run.h"

#include <optional>

#include "platform/failure.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"
#include "rename/running_flag.h"
#include "rename/undo.h"

namespace tessaline::rename {

std::string UndoQuestion(std::size_t files) {
  if (files == 1) return "Undo the last run? 1 file goes back to its old name.";
  return "Undo the last run? " + std::to_string(files) + " files go back to their old names.";
}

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
    yes = tell(UndoQuestion(run->toPutBack.size()), platform::MessageButtons::YesNo) ==
          platform::MessageAnswer::Yes;
  });
  if (!yes) return;

  const std::size_t total = run->toPutBack.size();
  std::size_t failed = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const journal::JournalEntry& entry = *run->toPutBack[i];
    bool back = false;
    steps.Do(206, [&] {
      services.progressBar.SetValue(static_cast<double>(i + 1) / static_cast<double>(total) *
                                    100.0);
    });
    steps.Do(206, [&] {
      std::string text(kUndoing);
      text += GetFileName(NameNow(entry));
      services.progressBar.SetText(text);
    });
    steps.Do(206, [&] { services.eventLoop.Yield(); });
    steps.Do(206, [&] { services.pointer.Set(platform::kPointerWait); });
    steps.Do(208, [&] {
      PutBack(m_renamer, entry);
      back = true;
    });
    if (!back) ++failed;
  }

  steps.Do(212, [&] { services.pointer.Set(platform::kPointerDefault); });
  steps.Do(212, [&] { services.progressBar.SetValue(0); });
  steps.Do(212, [&] { services.progressBar.SetText(std::string(kProgressBarRestText)); });
  if (run->damaged) {
    steps.Do(216,
             [&] { tell(DamagedText(run->path, run->readable), platform::MessageButtons::Ok); });
    return;
  }
  // A run with a file still renamed stays the one to undo, so that the next
  // undo tries those files again.
  if (failed == 0) steps.Do(214, [&] { MarkUndone(*run); });
  steps.Do(216, [&] { tell(kDone, platform::MessageButtons::Ok); });
}

}  // namespace tessaline::rename
