#pragma once

#include <string>

#include "batch/batch_run.h"
#include "platform/file_content.h"
#include "platform/services.h"

namespace tessaline::batch {

// What a run by content tells its front end besides a batch run's news.
class ContentBatchObserver : public BatchObserver {
 public:
  // A file that keeps its name although its content was not found to fit
  // it: `reason` says why ("content not recognised", "empty file").
  virtual void Kept(const std::string& path, const std::string& reason) = 0;
};

// The batch run that gives each file the extension its content calls for
// (rename::ContentRule), in place of one for all: the same files listed
// (ListNamedFiles), each file's start read through `content` and judged, the
// same checks of the whole plan, carried out the same way (CarryOut) in one
// rename session, kept in `journal.store` when given and recorded as a fix
// from content whatever `journal.origin` says. A file kept for a reason
// counts as unchanged and is told to the observer; a file that cannot be
// read is a failure, reported as one and left out of the plan. Asked to stop
// (request.stop) while the files are read, the run stops before it renames
// any.
BatchSummary RunContentBatch(platform::Services& services, platform::FileContent& content,
                             const BatchRequest& request, ContentBatchObserver& observer,
                             const BatchJournal& journal = {});

}  // namespace tessaline::batch
