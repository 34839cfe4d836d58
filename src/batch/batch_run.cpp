#include "batch/batch_run.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "filelist/collapse_backslashes.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/steps.h"
#include "rename/packed_strings.h"
#include "rename/rename_plan.h"
#include "scan/add_folder.h"
#include "scan/name_order.h"

namespace tessaline::batch {

namespace {

// One folder's listing, with each file's attribute bounds, and the files the
// listing could not name as paths.
class FolderFiles {
 public:
  void Clear() {
    m_names.Clear();
    m_bounds.clear();
    m_leftOut.clear();
  }
  void Add(const std::string& name, platform::AttributeBounds bounds) {
    m_names.Add(name);
    m_bounds.push_back(bounds);
    m_leftOut.push_back(false);
  }
  void AddLeftOut(const std::string& name) {
    m_names.Add(name);
    m_bounds.emplace_back();
    m_leftOut.push_back(true);
  }
  std::string_view Name(std::size_t i) const { return m_names.At(i); }
  platform::AttributeBounds Bounds(std::size_t i) const { return m_bounds[i]; }
  bool LeftOut(std::size_t i) const { return m_leftOut[i]; }
  // In the order Add All Files In Folder takes a folder's files.
  std::vector<std::size_t> Order() const {
    std::vector<std::string_view> names(m_names.Count());
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = Name(i);
    return scan::NameOrder(names);
  }

 private:
  rename::PackedStrings m_names;
  std::vector<platform::AttributeBounds> m_bounds;
  std::vector<bool> m_leftOut;
};

void Skip(const std::string& folder, std::string_view name, const char* reason,
          BatchObserver& observer, BatchSummary& summary) {
  std::string path = folder;
  path += name;
  observer.Skipped(path, reason);
  ++summary.skipped;
}

// The file of a walked folder that AddFoundFile would admit, by the same
// rule (scan::IsLeftOutName, scan::kLeftOutWord); the word is read only where
// the listing's bounds leave it open. `folder` is already tidied and ends in
// the separator; a name holds none, so the joined path needs no more tidying.
void AddListedFile(platform::Services& services, const std::string& folder, std::string_view name,
                   platform::AttributeBounds bounds, BatchObserver& observer, BatchSummary& summary,
                   rename::PackedStrings& listed) {
  if (scan::IsLeftOutName(name)) {
    Skip(folder, name, kSkippedTilde, observer, summary);
    return;
  }
  if (bounds.Allows(scan::kLeftOutWord)) {
    std::string path = folder;
    path += name;
    std::optional<int> attributes;
    try {
      attributes = services.files.OpenableFileAttributes(path);
    } catch (...) {
      observer.Failed(path, platform::DescribeCurrentException());
      ++summary.failed;
      return;
    }
    if (!attributes) {
      Skip(folder, name, kSkippedGone, observer, summary);
      return;
    }
    if (*attributes == scan::kLeftOutWord) {
      Skip(folder, name, kSkippedHidden, observer, summary);
      return;
    }
  }
  listed.Add(folder, name);
}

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

// One folder's files that match any of the patterns, each file once (the
// patterns may overlap: "JPG" and "jpg", "t*" and "txt"), and those of them
// the listing leaves out.
void ListMatchingFiles(platform::FileSystem& disk, const std::string& folder,
                       const std::vector<std::string>& patterns, FolderFiles& files) {
  const auto leftOut = [&](const std::string& name) { files.AddLeftOut(name); };
  if (patterns.size() == 1) {
    disk.ListOpenableFiles(folder, patterns.front(),
                           [&](const std::string& name, platform::AttributeBounds wordBounds) {
                             files.Add(name, wordBounds);
                           });
    disk.ListLeftOutFiles(folder, patterns.front(), leftOut);
    return;
  }
  std::unordered_set<std::string> seen;
  for (const std::string& pattern : patterns) {
    disk.ListOpenableFiles(folder, pattern,
                           [&](const std::string& name, platform::AttributeBounds wordBounds) {
                             if (seen.insert(name).second) files.Add(name, wordBounds);
                           });
  }
  std::unordered_set<std::string> seenLeftOut;
  for (const std::string& pattern : patterns) {
    disk.ListLeftOutFiles(folder, pattern, [&](const std::string& name) {
      if (seenLeftOut.insert(name).second) files.AddLeftOut(name);
    });
  }
}

// The walk Add All Files In Folder makes, with each filter as its answer.
void AddFolderTree(platform::Services& services, const std::string& folder,
                   const std::vector<std::string>& patterns, BatchObserver& observer,
                   BatchSummary& summary, rename::PackedStrings& listed) {
  std::vector<std::string> folders{folder + platform::kPathSeparator};
  // The window passes over a folder it cannot read; a script must hear of
  // it, once, whether the walk or the listing of its files meets it.
  std::unordered_set<std::string> unread;
  scan::GetSubDirectories2016(
      services, folders, true, [&](const std::string& entry, const platform::Failure& failure) {
        if (!unread.insert(entry).second) return;
        observer.Failed(entry.substr(0, entry.size() - 1), failure.Description());
        ++summary.failed;
      });
  // A folder whose listing fails part-way gives none of its files, so each
  // listing is taken whole before any of its files is added.
  FolderFiles files;
  for (const std::string& entry : folders) {
    files.Clear();
    try {
      ListMatchingFiles(services.files, entry, patterns, files);
    } catch (...) {
      if (unread.insert(entry).second) {
        observer.Failed(entry.substr(0, entry.size() - 1), platform::DescribeCurrentException());
        ++summary.failed;
      }
      continue;
    }
    // Each entry ends in the separator: its files' paths begin so.
    const std::string tidied = filelist::CollapseBackslashes(entry);
    for (const std::size_t i : files.Order()) {
      if (files.LeftOut(i)) {
        Skip(tidied, files.Name(i), kSkippedNotUtf8, observer, summary);
        continue;
      }
      AddListedFile(services, tidied, files.Name(i), files.Bounds(i), observer, summary, listed);
    }
  }
}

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

rename::PackedStrings ListNamedFiles(platform::Services& services, const BatchRequest& request,
                                     BatchObserver& observer, BatchSummary& summary) {
  rename::PackedStrings listed;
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
      AddFolderTree(services, path, patterns, observer, summary, listed);
    } else {
      listed.Add(path);
    }
  }
  return listed;
}

void CarryOut(rename::RenameSession& session, const BatchRequest& request,
              const rename::RenamePlan& plan, BatchObserver& observer, BatchSummary& summary) {
  const std::size_t total = plan.size();
  std::string path;
  std::string target;
  for (std::size_t done = 0; done < total;) {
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
}

BatchSummary RunBatch(platform::Services& services, const BatchRequest& request,
                      BatchObserver& observer, journal::JournalingFileSystem* journal,
                      std::string workingFolder) {
  BatchSummary summary;
  // The walk lists each folder more than once (for its sub-folders, for its
  // files) and the plan's check lists it again: one reading of each folder
  // serves them all, and the check sees the folders as the walk saw them.
  // The renames then go folder by folder through one handle on each.
  FolderHold hold(services.files);
  const rename::RenamePlan plan = rename::PlanRenames(
      services.files, services.renamer, ListNamedFiles(services, request, observer, summary),
      request.newExtension);
  rename::RenameSession session(services.renamer, journal, std::move(workingFolder), &observer);
  CarryOut(session, request, plan, observer, summary);
  return summary;
}

}  // namespace tessaline::batch
