#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/renamer.h"
#include "rename/rename_plan.h"
#include "rename/rename_session.h"

namespace tessaline::rename {

// The rename session of a fix by content, in the window and in the batch
// mode alike: one run of the journal, recorded as a fix from content, so
// that undo takes the whole fix back, and every file renamed the one way, to
// the new path its plan gives it. The only place a fix by content meets the
// session.
class ContentFixSession {
 public:
  // How many renames are recorded at once.
  static constexpr std::size_t kRenamesAhead = 256;

  // As RenameSession: renames through `place.renamer`, recorded in
  // `place.journals` when given, outcomes told to `observer`.
  explicit ContentFixSession(const SessionPlace& place, RenameObserver* observer = nullptr);

  // Gives row `rows[next]` of `plan` its new path, which must differ from
  // its path. The renames of `rows` from `next` on are told the session
  // ahead, a group at a time, so that the journal records them in one write;
  // the plan was worked out before the session began, so what its listings
  // showed of each file is looked at afresh. A failure is thrown on to the
  // driver.
  void Rename(const RenamePlan& plan, const std::vector<std::size_t>& rows, std::size_t next);

  // The run was held up (a report the user had to answer).
  void Resumed() { m_session.Resumed(); }

  // For a driver that carries out a whole plan through the session itself.
  RenameSession& Session() { return m_session; }

 private:
  RenameSession m_session;
  std::vector<Upcoming> m_upcoming;
  std::string m_path;
  std::string m_target;
};

}  // namespace tessaline::rename
