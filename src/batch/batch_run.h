#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "journal/journaling_file_system.h"
#include "platform/packed_strings.h"
#include "platform/services.h"
#include "rename/rename_plan.h"
#include "rename/rename_session.h"

namespace tessaline::batch {

inline constexpr char kEveryExtension[] = "*";

// Why a walked folder's file was left out of the run.
inline constexpr char kSkippedTilde[] = "name begins with ~";
inline constexpr char kSkippedHidden[] = "hidden file";
inline constexpr char kSkippedNotUtf8[] = "name is not UTF-8";
inline constexpr char kSkippedGone[] = "no longer a file";

// One run without a window: the files named, and folders walked for more.
struct BatchRequest {
  std::string newExtension;
  // Each file gets the extension its content calls for instead
  // (RunContentBatch); newExtension is not used.
  bool byContent = false;
  bool dryRun = false;
  // The front end lists each skipped file with its reason, not only their
  // number.
  bool verbose = false;
  // Which files a walked folder gives, each as an answer to Add All Files In
  // Folder's prompt ("*" every file, "txt" the .txt files): a file matching
  // any of them is taken, once.
  std::vector<std::string> filters{kEveryExtension};
  std::vector<std::string> paths;
};

struct BatchSummary {
  std::size_t renamed = 0;  // with a dry run: would be renamed
  std::size_t unchanged = 0;
  std::size_t skipped = 0;  // found in a walked folder and left out
  std::size_t failed = 0;
};

// What a run tells its front end as it goes: besides what the rename session
// tells (a file renamed, a failure), a refused row fails with the plan's
// reason, and a path that cannot be read with its failure.
class BatchObserver : public rename::RenameObserver {
 public:
  // A dry run's answer for a file it would rename.
  virtual void WouldRename(const std::string& path, const std::string& target) = 0;
  // A walked folder's file left out as Add All Files In Folder leaves it
  // out, or because the listing could not name it; `reason` is one of the
  // kSkipped texts.
  virtual void Skipped(const std::string& path, const std::string& reason) = 0;
  // After each listed file, renamed or not.
  virtual void Progress(std::size_t done, std::size_t total) = 0;
};

// The files a run works on, as a drop would list them in the window, except
// that walked folders give only the files matching one of `filters`: a named file is
// taken as named, a named folder gives the admitted files of its whole tree,
// each folder's files in name order as Add All Files In Folder takes them.
// A walked file left out is reported to the observer and counted as
// skipped; a path that cannot be read, a folder of a walked tree among them,
// is reported and counted as failed, once.
platform::PackedStrings ListNamedFiles(platform::Services& services, const BatchRequest& request,
                                       BatchObserver& observer, BatchSummary& summary);

// Carries out a checked plan (see rename::PlanRenames) through `session`:
// reports the refused rows, and renames the rest unless the run is a dry
// one, which reports what it would do instead.
void CarryOut(rename::RenameSession& session, const BatchRequest& request,
              const rename::RenamePlan& plan, BatchObserver& observer, BatchSummary& summary);

// The whole run: the files listed, the plan checked (rename::PlanRenames),
// and the plan carried out in one rename session through
// `services.renamer`, which `journal` (when given) records, relative paths
// meant from `workingFolder`.
BatchSummary RunBatch(platform::Services& services, const BatchRequest& request,
                      BatchObserver& observer, journal::JournalingFileSystem* journal = nullptr,
                      std::string workingFolder = {});

}  // namespace tessaline::batch
