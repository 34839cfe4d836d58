#include "rename/content_fix_session.h"

namespace tessaline::rename {

ContentFixSession::ContentFixSession(const SessionPlace& place, RenameObserver* observer)
    : m_session(place, journal::RunOrigin::FromContent, observer) {}

void ContentFixSession::Rename(const RenamePlan& plan, const std::vector<std::size_t>& rows,
                               std::size_t next) {
  if (!m_session.Expecting() && m_session.Recording()) {
    m_upcoming.clear();
    for (std::size_t i = next; i < rows.size() && m_upcoming.size() < kRenamesAhead; ++i) {
      const PlannedRename planned = plan[rows[i]];
      if (planned.target == planned.path) continue;
      m_upcoming.push_back({planned.path, planned.target});
    }
    m_session.Expect(m_upcoming);
  }
  const PlannedRename planned = plan[rows[next]];
  m_path.assign(planned.path);
  m_target.assign(planned.target);
  m_session.Rename(m_path, m_target);
}

}  // namespace tessaline::rename
