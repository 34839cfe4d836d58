#include "batch/batch_run.h"

#include <exception>

#include "batch/rename_plan.h"
#include "filelist/collapse_backslashes.h"
#include "filelist/file_list.h"
#include "platform/failure.h"
#include "platform/files.h"
#include "platform/steps.h"
#include "scan/add_folder.h"

namespace tessaline::batch {

namespace {

std::string Description(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const platform::Failure& error) {
    return error.Description();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

// The file of a walked folder that AddFoundFile would admit, by the same
// rule (scan::IsLeftOutName, scan::kLeftOutWord); the word is read only where
// the listing's bounds leave it open.
void AddListedFile(platform::Services& services, std::string& path, std::size_t prefix,
                   const std::string& name, platform::AttributeBounds bounds,
                   BatchObserver& observer, BatchSummary& summary) {
  if (scan::IsLeftOutName(name)) return;
  path.resize(prefix);
  path += name;
  if (bounds.Allows(scan::kLeftOutWord)) {
    std::optional<int> attributes;
    try {
      attributes = services.files.OpenableFileAttributes(path);
    } catch (...) {
      observer.Failed(path, Description(std::current_exception()));
      ++summary.failed;
      return;
    }
    if (!attributes || *attributes == scan::kLeftOutWord) return;
  }
  filelist::AddFileRow(services.list, filelist::CollapseBackslashes(path));
}

// The walk Add All Files In Folder makes, with the filter as its answer.
void AddFolderTree(platform::Services& services, const std::string& folder,
                   const std::string& pattern, BatchObserver& observer, BatchSummary& summary) {
  std::vector<std::string> folders{folder + platform::kPathSeparator};
  scan::GetSubDirectories2016(services, folders, true);
  // A folder whose listing fails part-way gives none of its files, so each
  // listing is taken whole before any of its files is added.
  std::vector<std::string> names;
  std::vector<platform::AttributeBounds> bounds;
  std::string path;
  for (const std::string& entry : folders) {
    names.clear();
    bounds.clear();
    try {
      services.files.ListOpenableFilesWithBounds(
          entry, pattern, [&](const std::string& name, platform::AttributeBounds wordBounds) {
            names.push_back(name);
            bounds.push_back(wordBounds);
          });
    } catch (...) {
      observer.Failed(entry.substr(0, entry.size() - 1), Description(std::current_exception()));
      ++summary.failed;
      continue;
    }
    // Each entry ends in the separator: its files' paths begin so.
    path.assign(entry);
    for (std::size_t i = 0; i < names.size(); ++i) {
      AddListedFile(services, path, entry.size(), names[i], bounds[i], observer, summary);
    }
  }
}

}  // namespace

void ListNamedFiles(platform::Services& services, const BatchRequest& request,
                    BatchObserver& observer, BatchSummary& summary) {
  const std::string pattern = "*." + request.filter;
  for (const std::string& path : request.paths) {
    int attributes = 0;
    try {
      attributes = services.files.Attributes(path);
    } catch (...) {
      observer.Failed(path, Description(std::current_exception()));
      ++summary.failed;
      continue;
    }
    if ((attributes & platform::kAttrDirectory) != 0) {
      AddFolderTree(services, path, pattern, observer, summary);
    } else {
      filelist::AddFileRow(services.list, path);
    }
  }
}

void RenameListedFiles(platform::Services& services, const BatchRequest& request,
                       BatchObserver& observer, BatchSummary& summary) {
  const std::size_t total = services.list.RowCount();
  std::vector<std::string> paths;
  paths.reserve(total);
  for (std::size_t row = 1; row <= total; ++row) paths.push_back(services.list.RowText(row));

  const std::vector<PlannedRename> plan =
      PlanRenames(services.files, std::move(paths), request.newExtension);
  std::size_t done = 0;
  for (const PlannedRename& row : plan) {
    switch (row.outcome) {
      case PlannedRename::Outcome::Refused:
        observer.Failed(row.path, row.reason);
        ++summary.failed;
        break;
      case PlannedRename::Outcome::Unchanged:
        ++summary.unchanged;
        break;
      case PlannedRename::Outcome::Rename:
        if (request.dryRun) {
          observer.WouldRename(row.path, row.target);
          ++summary.renamed;
          break;
        }
        try {
          services.files.Rename(row.path, row.target);
          ++summary.renamed;
        } catch (...) {
          observer.Failed(row.path, Description(std::current_exception()));
          ++summary.failed;
        }
        break;
    }
    observer.Progress(++done, total);
  }
}

BatchSummary RunBatch(platform::Services& services, const BatchRequest& request,
                      BatchObserver& observer) {
  BatchSummary summary;
  ListNamedFiles(services, request, observer, summary);
  RenameListedFiles(services, request, observer, summary);
  return summary;
}

}  // namespace tessaline::batch
