#include "rename/rename_run.h"

#include <algorithm>

#include "rename/new_name.h"
#include "rename/rename_session.h"
#include "rename/running_flag.h"

namespace tessaline::rename {

void RenameRun::Start() {
  if (m_running) return;
  const RunningFlag running(m_running);
  platform::Services& services = m_services;
  platform::Steps steps(services.errorReport, kRenameLocation);

  if (steps.Test(102, [&] { return services.list.RowCount() == 0; })) {
    steps.Do(132, [&] {
      services.dialogs.ShowMessage(std::string(kNoFilesAdded), services.applicationTitle,
                                   platform::MessageButtons::Ok, platform::MessageIcon::None);
    });
    return;
  }

  RenameSession session(
      {services.files, services.renamer, m_keepJournal ? &services.journals : nullptr, m_tell},
      journal::RunOrigin::Window);
  std::size_t lastRow = 0;
  steps.Do(104, [&] { lastRow = services.list.RowCount(); });
  for (std::size_t row = 1; row <= lastRow; ++row) {
    // Rows can only be removed during the first row's yield, before the
    // window turns busy; a position past the end has no path to rename.
    if (row > services.list.RowCount()) break;
    RenameRow(steps, session, row, lastRow);
  }

  steps.Do(128, [&] { services.pointer.Set(platform::kPointerDefault); });
  steps.Do(128, [&] { services.progressBar.SetValue(0); });
  steps.Do(128, [&] { services.progressBar.SetText(std::string(kProgressBarRestText)); });
  steps.Do(130, [&] {
    services.dialogs.ShowMessage(std::string(kDone), services.applicationTitle,
                                 platform::MessageButtons::Ok, platform::MessageIcon::None);
  });
}

void RenameRun::RenameRow(platform::Steps& steps, RenameSession& session, std::size_t row,
                          std::size_t lastRow) {
  platform::Services& services = m_services;
  const std::size_t reported = steps.Reported();
  std::string path;
  steps.Do(108, [&] { path = services.list.RowText(row); });
  steps.Do(106, [&] {
    const double shown = static_cast<double>(services.list.RowCount());
    services.progressBar.SetValue(static_cast<double>(row) / shown * 100.0);
  });
  steps.Do(106, [&] {
    std::string text(kProcessing);
    text += GetFileName(path);
    services.progressBar.SetText(text);
  });
  steps.Do(106, [&] { services.eventLoop.Yield(); });
  steps.Do(106, [&] { services.pointer.Set(platform::kPointerWait); });

  // Read once for the row: nothing can change the box between building the
  // name and the rename, as the row's only yield lies behind them. A name
  // the rule gives back unchanged needs no rename.
  std::string newExtension;
  std::string target;
  if (steps.Test(120, [&] {
        newExtension = services.newExtension.Text();
        target = ReplaceExtension(path, newExtension);
        return target != path;
      })) {
    steps.Do(124, [&] {
      if (!session.Expecting() && session.Recording()) {
        ExpectFrom(session, row, lastRow, newExtension);
      }
      session.Rename(path, target);
    });
  }
  // A report held the run up: the files may have changed meanwhile.
  if (steps.Reported() != reported) session.Resumed();
}

// The rows ahead are read as they stand now; should one of them change
// before its turn (a row dragged elsewhere, another extension typed), the
// session records that row's rename by itself when it comes.
void RenameRun::ExpectFrom(RenameSession& session, std::size_t row, std::size_t lastRow,
                           const std::string& newExtension) {
  platform::FileListControl& list = m_services.list;
  const std::size_t last = std::min({lastRow, list.RowCount(), row + kRowsAhead - 1});
  m_aheadPaths.clear();
  m_aheadTargets.clear();
  for (std::size_t ahead = row; ahead <= last; ++ahead) {
    std::string path = list.RowText(ahead);
    std::string target = ReplaceExtension(path, newExtension);
    if (target == path) continue;
    m_aheadPaths.push_back(std::move(path));
    m_aheadTargets.push_back(std::move(target));
  }
  std::vector<Upcoming> upcoming;
  upcoming.reserve(m_aheadPaths.size());
  for (std::size_t i = 0; i < m_aheadPaths.size(); ++i) {
    upcoming.push_back({m_aheadPaths[i], m_aheadTargets[i]});
  }
  session.Expect(upcoming);
}

}  // namespace tessaline::rename
