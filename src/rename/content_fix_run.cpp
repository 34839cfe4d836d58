#include "rename/content_fix_run.h"

#include <string>

#include "rename/content_fix_session.h"
#include "rename/new_name.h"
#include "rename/rename_run.h"
#include "rename/running_flag.h"

namespace tessaline::rename {

void ContentFixRun::Start(const RenamePlan& plan, const std::vector<std::size_t>& rows) {
  if (m_running) return;
  std::vector<std::size_t> changing;
  for (const std::size_t row : rows) {
    const PlannedRename planned = plan[row];
    if (planned.target != planned.path) changing.push_back(row);
  }
  if (changing.empty()) return;
  const RunningFlag running(m_running);
  platform::Services& services = m_services;
  platform::Steps steps(services.errorReport, kContentFixLocation);

  ContentFixSession session(
      {services.files, services.renamer, m_keepJournal ? &services.journals : nullptr, m_tell});
  const std::size_t total = changing.size();
  for (std::size_t i = 0; i < total; ++i) {
    const std::size_t row = changing[i];
    const std::size_t reported = steps.Reported();
    std::string path;
    steps.Do(308, [&] { path = std::string(plan[row].path); });
    steps.Do(306, [&] {
      services.progressBar.SetValue(static_cast<double>(i + 1) / static_cast<double>(total) *
                                    100.0);
    });
    steps.Do(306, [&] {
      std::string text(kProcessing);
      text += GetFileName(path);
      services.progressBar.SetText(text);
    });
    steps.Do(306, [&] { services.eventLoop.Yield(); });
    steps.Do(306, [&] { services.pointer.Set(platform::kPointerWait); });
    steps.Do(324, [&] { session.Rename(plan, changing, i); });
    // A report held the run up: the files may have changed meanwhile.
    if (steps.Reported() != reported) session.Resumed();
  }

  steps.Do(328, [&] { services.pointer.Set(platform::kPointerDefault); });
  steps.Do(328, [&] { services.progressBar.SetValue(0); });
  steps.Do(328, [&] { services.progressBar.SetText(std::string(kProgressBarRestText)); });
  steps.Do(330, [&] {
    services.dialogs.ShowMessage(std::string(kDone), services.applicationTitle,
                                 platform::MessageButtons::Ok, platform::MessageIcon::None);
  });
}

}  // namespace tessaline::rename
