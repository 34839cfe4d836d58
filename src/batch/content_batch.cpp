#include "batch/content_batch.h"

#include <utility>

#include "rename/content_findings.h"
#include "rename/content_fix_session.h"
#include "rename/rename_plan.h"

namespace tessaline::batch {

namespace {

// Lets the file system keep what it learns of each folder while it lives,
// as a batch run does: the walk, the check and the renames share one
// reading of each folder.
class HeldFolders {
 public:
  explicit HeldFolders(platform::FileSystem& files) : m_files(files) { m_files.HoldFolders(true); }
  ~HeldFolders() { m_files.HoldFolders(false); }
  HeldFolders(const HeldFolders&) = delete;
  HeldFolders& operator=(const HeldFolders&) = delete;

 private:
  platform::FileSystem& m_files;
};

}  // namespace

BatchSummary RunContentBatch(platform::Services& services, platform::FileContent& content,
                             const BatchRequest& request, ContentBatchObserver& observer,
                             const BatchJournal& journal) {
  BatchSummary summary;
  const HeldFolders held(services.files);
  // Begun before the walk, as a batch run's, so that the walk's listings are
  // the run's own: what the plan took from them of each file is what the
  // journal records of it.
  rename::ContentFixSession session(
      {services.files, services.renamer, request.dryRun ? nullptr : journal.store, journal.tell},
      &observer);
  const platform::PackedStrings listed = ListNamedFiles(services, request, observer, summary);

  // Each file's content first: the plan needs every new name before it can
  // tell which of them clash.
  rename::ContentFindings findings;
  platform::PackedStrings readable;
  readable.Reserve(listed.Count(), listed.Bytes());
  std::string path;
  std::string failure;
  for (std::size_t i = 0; i < listed.Count(); ++i) {
    if (request.stop && request.stop->load()) {
      // Nothing is renamed yet: the run stops before its first file.
      summary.stopped = true;
      summary.done = 0;
      summary.total = listed.Count();
      return summary;
    }
    path.assign(listed.At(i));
    failure.clear();
    const rename::ContentVerdict verdict = findings.Rule().Look(content, path, failure);
    if (verdict.fit == rename::ContentFit::Unreadable) {
      observer.Failed(path, failure);
      ++summary.failed;
    } else {
      findings.Add(verdict);
      readable.Add(path);
      const std::string_view reason = findings.Reason(findings.size() - 1);
      if (!reason.empty()) observer.Kept(path, std::string(reason));
    }
    observer.Progress(i + 1, listed.Count());
  }

  const rename::RenamePlan plan =
      rename::PlanByContent(services.files, services.renamer, std::move(readable), findings, {},
                            rename::ClashRule::RefuseAll, rename::FolderListings::Held);
  // Records the plan's renames ahead, a group at a time, with what the
  // walk's listings showed of each file.
  CarryOut(session.Session(), request, plan, observer, summary);
  return summary;
}

}  // namespace tessaline::batch
