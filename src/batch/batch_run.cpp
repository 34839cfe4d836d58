#include "batch/batch_run.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/packed_strings.h"
#include "rename/rename_plan.h"
#include "scan/found_files.h"

namespace tessaline::batch {

namespace {

// The listing's patterns for the filters, each once; a filter that takes
// every file makes the others needless.
std::vector<std::string> Patterns(const std::vector<std::string>& filters) {
  std::vector<std::string> patterns;
  for (const std::string& filter : filters) {
    if (filter == kEveryExtension) return {std::string("*.") + kEveryExtension};
    std::string pattern = "*." + filter;
    if (std::find(patterns.begin(), patterns.end(), pattern) == patterns.end()) {
      patterns.push_back(std::move(pattern));
    }
  }
  return patterns;
}

// Lists what a walk admits, and tells the observer of the rest.
class BatchSink : public scan::FoundFileSink {
 public:
  BatchSink(BatchObserver& observer, BatchSummary& summary, platform::PackedStrings& listed)
      : m_observer(observer), m_summary(summary), m_listed(listed) {}

  void Admitted(std::string_view folder, std::string_view name) override {
    m_listed.Add(folder, name);
  }
  void LeftOut(const std::string& path, scan::FoundFile why) override {
    m_observer.Skipped(path, SkippedText(why));
    ++m_summary.skipped;
  }
  void Unreadable(const std::string& path, const std::string& description) override {
    m_observer.Failed(path, description);
    ++m_summary.failed;
  }
  void PassedOverFolder(const std::string& folder, scan::PassedOver why) override {
    m_observer.SkippedFolder(folder, FolderText(why));
  }

 private:
  static const char* FolderText(scan::PassedOver why) {
    switch (why) {
      case scan::PassedOver::NameTooLong:
        return kSkippedFolderNameTooLong;
      case scan::PassedOver::NotUtf8:
        return kSkippedNotUtf8;
      case scan::PassedOver::ControlCharacter:
        return kSkippedFolderControl;
      case scan::PassedOver::QuestionMark:
        return kSkippedFolderQuestion;
      case scan::PassedOver::HiddenSystem:
        break;
    }
    return kSkippedHiddenFolder;
  }

  static const char* SkippedText(scan::FoundFile why) {
    switch (why) {
      case scan::FoundFile::TildeName:
        return kSkippedTilde;
      case scan::FoundFile::Hidden:
        return kSkippedHidden;
      case scan::FoundFile::NotUtf8:
        return kSkippedNotUtf8;
      case scan::FoundFile::NotAFile:
      case scan::FoundFile::Admitted:
        break;
    }
    return kSkippedGone;
  }

  BatchObserver& m_observer;
  BatchSummary& m_summary;
  platform::PackedStrings& m_listed;
};

// Holds the file system's listings for as long as it lives.
class FolderHold {
 public:
  explicit FolderHold(platform::FileSystem& files) : m_files(files) { m_files.HoldFolders(true); }
  ~FolderHold() { m_files.HoldFolders(false); }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

 private:
  platform::FileSystem& m_files;
};

}  // namespace

platform::PackedStrings ListNamedFiles(platform::Services& services, const BatchRequest& request,
                                       BatchObserver& observer, BatchSummary& summary) {
  platform::PackedStrings listed;
  const std::vector<std::string> patterns = Patterns(request.filters);
  for (const std::string& path : request.paths) {
    int attributes = 0;
    try {
      attributes = services.files.Attributes(path);
    } catch (...) {
      observer.Failed(path, platform::DescribeCurrentException());
      ++summary.failed;
      continue;
    }
    if ((attributes & platform::kAttrDirectory) != 0) {
      BatchSink sink(observer, summary, listed);
      scan::GatherFolderTree(services, path, patterns, sink, request.hiddenFolders);
    } else {
      listed.Add(path);
    }
  }
  return listed;
}

namespace {

// Tells the session of the plan's next renames from row `from` on, with
// what the plan's listings showed of each file.
void ExpectFrom(rename::RenameSession& session, const rename::RenamePlan& plan, std::size_t from,
                std::vector<rename::Upcoming>& upcoming) {
  upcoming.clear();
  for (std::size_t i = from; i < plan.size() && upcoming.size() < kRenamesAhead; ++i) {
    if (plan.Status(i) != rename::RowStatus::Rename) continue;
    const rename::PlannedRename row = plan[i];
    upcoming.push_back({row.path, row.target, row.file});
  }
  session.Expect(upcoming);
}

}  // namespace

void CarryOut(rename::RenameSession& session, const BatchRequest& request,
              const rename::RenamePlan& plan, BatchObserver& observer, BatchSummary& summary) {
  const std::size_t total = plan.size();
  std::vector<rename::Upcoming> upcoming;
  std::string path;
  std::string target;
  summary.total = total;
  for (std::size_t done = 0; done < total;) {
    if (request.stop && request.stop->load()) {
      summary.stopped = true;
      summary.done = done;
      return;
    }
    const rename::PlannedRename row = plan[done];
    path.assign(row.path);
    target.assign(row.target);
    switch (row.status) {
      case rename::RowStatus::Unchanged:
        ++summary.unchanged;
        break;
      case rename::RowStatus::Rename:
        if (request.dryRun) {
          observer.WouldRename(path, target);
          ++summary.renamed;
          break;
        }
        if (!session.Expecting() && session.Recording()) ExpectFrom(session, plan, done, upcoming);
        try {
          session.Rename(path, target);
          ++summary.renamed;
        } catch (...) {
          // The session has told the observer; the run goes on.
          ++summary.failed;
        }
        break;
      default:
        observer.Failed(path, std::string(row.reason));
        ++summary.failed;
        break;
    }
    observer.Progress(++done, total);
  }
  summary.done = total;
}

BatchSummary RunBatch(platform::Services& services, const BatchRequest& request,
                      BatchObserver& observer, const BatchJournal& journal) {
  BatchSummary summary;
  // The walk lists each folder more than once (for its sub-folders, for its
  // files) and the plan's check lists it again: one reading of each folder
  // serves them all, and the check sees the folders as the walk saw them:
  // a few files in a folder cost no look each. The renames then go folder
  // by folder through one handle on each.
  FolderHold hold(services.files);
  // Begun before the walk, so that the walk's listings are the run's own:
  // what they show of each file is what the journal records of it.
  rename::RenameSession session(
      {services.files, services.renamer, request.dryRun ? nullptr : journal.store, journal.tell},
      journal.origin, &observer);
  const rename::RenamePlan plan = rename::PlanRenames(
      services.files, services.renamer, ListNamedFiles(services, request, observer, summary),
      request.newExtension, {}, rename::ClashRule::RefuseAll, rename::FolderListings::Held);
  CarryOut(session, request, plan, observer, summary);
  return summary;
}

}  // namespace tessaline::batch
