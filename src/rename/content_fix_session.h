#pragma once

#include <cstddef>
#include <string>

#include "journal/journaling_file_system.h"
#include "platform/renamer.h"
#include "rename/rename_plan.h"
#include "rename/rename_session.h"

namespace tessaline::rename {

// The rename session of a fix by content, in the window and in the batch
// mode alike: one run of the journal, so that undo takes the whole fix back,
// and every file renamed the one way, to the new path its plan gives it.
// The only place a fix by content meets the session.
class ContentFixSession {
 public:
  // As RenameSession: renames through `renamer`, recorded by `journal` when
  // given, relative paths meant from `workingFolder`, outcomes told to
  // `observer`.
  explicit ContentFixSession(platform::Renamer& renamer,
                             journal::JournalingFileSystem* journal = nullptr,
                             std::string workingFolder = {}, RenameObserver* observer = nullptr);

  // Gives row `row` of `plan` its new path, which must differ from its path.
  // A failure is thrown on to the driver.
  void Rename(const RenamePlan& plan, std::size_t row);

  // For a driver that carries out a whole plan through the session itself.
  RenameSession& Session() { return m_session; }

 private:
  RenameSession m_session;
};

}  // namespace tessaline::rename
