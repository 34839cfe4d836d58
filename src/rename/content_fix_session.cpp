#include "rename/content_fix_session.h"

#include <utility>

namespace tessaline::rename {

ContentFixSession::ContentFixSession(platform::Renamer& renamer,
                                     journal::JournalingFileSystem* journal,
                                     std::string workingFolder, RenameObserver* observer)
    : m_session(renamer, journal, std::move(workingFolder), observer) {}

void ContentFixSession::Rename(const RenamePlan& plan, std::size_t row) {
  const PlannedRename planned = plan[row];
  m_session.Rename(std::string(planned.path), std::string(planned.target));
}

}  // namespace tessaline::rename
