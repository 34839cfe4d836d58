#pragma once

#include <string>

#include "journal/journaling_file_system.h"
#include "platform/renamer.h"

namespace tessaline::rename {

// Hears what a session did with each file it was given.
class RenameObserver {
 public:
  virtual ~RenameObserver() = default;
  virtual void Renamed(const std::string& /*path*/, const std::string& /*target*/) {}
  // `reason` is the failure's own description, as the error report shows it.
  virtual void Failed(const std::string& path, const std::string& reason) = 0;
};

// One run of renames, as the window's "Start Renaming" and the batch mode
// make it: the journal records the run from the session's start to its end,
// whatever ends it (the last file, a failure, an exception thrown through a
// yield), so that no run is left open for undo to wait on, and every file is
// renamed the one way: by the naming rule's new path, never replacing a file.
// The drivers decide how a failure is shown and whether the run goes on.
class RenameSession {
 public:
  // Renames go through `renamer`; when `journal` is given (it must be the
  // renamer itself or wrap the same disk) it records this run. A relative
  // path is meant from `workingFolder`, which the journal keeps.
  explicit RenameSession(platform::Renamer& renamer,
                         journal::JournalingFileSystem* journal = nullptr,
                         std::string workingFolder = {}, RenameObserver* observer = nullptr);
  ~RenameSession();
  RenameSession(const RenameSession&) = delete;
  RenameSession& operator=(const RenameSession&) = delete;

  // Gives the file at `path` the new path `target`, which the naming rule
  // built from it (ReplaceExtension) and which differs from it. A target
  // outside the file's folder (a new extension holding a separator) fails as
  // a bad file name, before the disk is touched. The observer hears of the
  // outcome; a failure is then thrown on to the driver.
  void Rename(const std::string& path, const std::string& target);

 private:
  platform::Renamer& m_renamer;
  journal::JournalingFileSystem* m_journal;
  RenameObserver* m_observer;
};

}  // namespace tessaline::rename
