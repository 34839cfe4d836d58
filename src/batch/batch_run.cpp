#include "batch/batch_run.h"

#include <exception>

#include "batch/rename_plan.h"
#include "filelist/file_list.h"
#include "platform/failure.h"
#include "platform/steps.h"
#include "scan/add_folder.h"

namespace tessaline::batch {

namespace {

constexpr char kSeparator = '/';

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

// The walk Add All Files In Folder makes, with the filter as its answer.
void AddFolderTree(platform::Services& services, const std::string& folder,
                   const std::string& pattern, BatchObserver& observer, BatchSummary& summary) {
  std::vector<std::string> folders{folder + kSeparator};
  scan::GetSubDirectories2016(services, folders, true);
  platform::Steps untrapped = platform::Steps::Untrapped();
  for (const std::string& entry : folders) {
    const std::string d = entry.substr(0, entry.size() - 1);
    std::vector<std::string> names;
    try {
      names = scan::ListFilesInFolder(services.files, d, pattern);
    } catch (...) {
      observer.Failed(d, Description(std::current_exception()));
      ++summary.failed;
      continue;
    }
    for (const std::string& name : names) {
      try {
        scan::AddFoundFile(services, d, name, untrapped);
      } catch (...) {
        observer.Failed(d + kSeparator + name, Description(std::current_exception()));
        ++summary.failed;
      }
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
