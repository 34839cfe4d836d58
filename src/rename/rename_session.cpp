#include "rename/rename_session.h"

#include <utility>

#include "platform/failure.h"
#include "rename/new_name.h"

namespace tessaline::rename {

RenameSession::RenameSession(platform::Renamer& renamer, journal::JournalingFileSystem* journal,
                             std::string workingFolder, RenameObserver* observer)
    : m_renamer(renamer), m_journal(journal), m_observer(observer) {
  if (m_journal) m_journal->BeginRun(std::move(workingFolder));
}

RenameSession::~RenameSession() {
  if (m_journal) m_journal->EndRun();
}

void RenameSession::Rename(const std::string& path, const std::string& target) {
  try {
    if (!StaysInFolder(path, target)) {
      throw platform::Failure(platform::kErrBadFileName, platform::kBadFileNameDescription);
    }
    m_renamer.Rename(path, target, {});
  } catch (...) {
    if (m_observer) m_observer->Failed(path, platform::DescribeCurrentException());
    throw;
  }
  if (m_observer) m_observer->Renamed(path, target);
}

}  // namespace tessaline::rename
