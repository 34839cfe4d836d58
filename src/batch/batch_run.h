#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "journal/journal_format.h"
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

// Why a walk passed over a folder, with everything in it.
inline constexpr char kSkippedHiddenFolder[] = "hidden folder";
inline constexpr char kSkippedFolderNameTooLong[] = "name too long";
inline constexpr char kSkippedFolderControl[] = "name holds a control character";
inline constexpr char kSkippedFolderQuestion[] = "name holds ?";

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
  // The folders below a named one whose names begin with "." are walked
  // too; without it they are passed over, as the window passes them over.
  bool hiddenFolders = false;
  // Set (from a signal handler, say) to stop the run before its next file.
  const std::atomic<bool>* stop = nullptr;
};

struct BatchSummary {
  std::size_t renamed = 0;  // with a dry run: would be renamed
  std::size_t unchanged = 0;
  std::size_t skipped = 0;  // found in a walked folder and left out
  std::size_t failed = 0;
  // Asked to stop, the run stopped after `done` of its `total` files.
  bool stopped = false;
  std::size_t done = 0;
  std::size_t total = 0;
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
  // A folder a walk passed over with all it holds (its path ends in "/");
  // `reason` is one of the kSkipped texts for folders.
  virtual void SkippedFolder(const std::string& /*folder*/, const std::string& /*reason*/) {}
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

// How many renames of a plan are recorded at once.
inline constexpr std::size_t kRenamesAhead = 256;

// Carries out a checked plan (see rename::PlanRenames) through `session`:
// reports the refused rows, and renames the rest unless the run is a dry
// one, which reports what it would do instead.
void CarryOut(rename::RenameSession& session, const BatchRequest& request,
              const rename::RenamePlan& plan, BatchObserver& observer, BatchSummary& summary);

// Where a batch run keeps its journal: none when `store` is null (a dry run
// keeps none either). `tell` hears, in words meant for the user, when the
// journal cannot be kept.
struct BatchJournal {
  platform::JournalStore* store = nullptr;
  std::function<void(const std::string&)> tell{};
  journal::RunOrigin origin = journal::RunOrigin::CommandLine;
};

// The whole run: one rename session begun, the files listed, the plan
// checked (rename::PlanRenames), and the plan carried out in the session
// through `services.renamer`.
BatchSummary RunBatch(platform::Services& services, const BatchRequest& request,
                      BatchObserver& observer, const BatchJournal& journal = {});

}  // namespace tessaline::batch
