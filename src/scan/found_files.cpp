#include "scan/found_files.h"

#include <optional>
#include <unordered_set>

#include "filelist/collapse_backslashes.h"
#include "platform/failure.h"
#include "platform/packed_strings.h"
#include "scan/add_folder.h"
#include "scan/name_order.h"

namespace tessaline::scan {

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
    return NameOrder(names);
  }

 private:
  platform::PackedStrings m_names;
  std::vector<platform::AttributeBounds> m_bounds;
  std::vector<bool> m_leftOut;
};

// One folder's files that match any of the patterns, each file once (the
// patterns may overlap: "JPG" and "jpg", "t*" and "txt"), and those of them
// the listing leaves out.
void ListMatchingFiles(platform::FileSystem& disk, const std::string& folder,
                       const std::vector<std::string>& patterns, FolderFiles& files) {
  const auto leftOut = [&](const std::string& name) { files.AddLeftOut(name); };
  if (patterns.size() == 1) {
    disk.ListOpenableFiles(
        folder, patterns.front(),
        [&](const std::string& name, platform::AttributeBounds bounds) { files.Add(name, bounds); },
        leftOut);
    return;
  }
  std::unordered_set<std::string> seen;
  for (const std::string& pattern : patterns) {
    disk.ListOpenableFiles(
        folder, pattern,
        [&](const std::string& name, platform::AttributeBounds bounds) {
          if (seen.insert(name).second) files.Add(name, bounds);
        },
        [&](const std::string& name) {
          if (seen.insert(name).second) files.AddLeftOut(name);
        });
  }
}

std::string Joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  path += name;
  return path;
}

// `folder` is tidied and ends in the separator; a name holds none, so the
// joined path needs no more tidying. The path is pieced together only where
// it is needed: most files are admitted on the listing's word alone.
void GatherFoundFile(platform::FileSystem& disk, const std::string& folder, std::string_view name,
                     platform::AttributeBounds bounds, FoundFileSink& sink) {
  if (IsLeftOutName(name)) {
    sink.LeftOut(Joined(folder, name), FoundFile::TildeName);
    return;
  }
  FoundFile verdict = FoundFile::Admitted;
  if (bounds.Allows(kLeftOutWord)) {
    const std::string path = Joined(folder, name);
    try {
      verdict = LookAtFoundFile(disk, path, bounds);
    } catch (...) {
      sink.Unreadable(path, platform::DescribeCurrentException());
      return;
    }
    if (verdict != FoundFile::Admitted) {
      sink.LeftOut(path, verdict);
      return;
    }
  }
  sink.Admitted(folder, name);
}

}  // namespace

FoundFile LookAtFoundFile(platform::FileSystem& files, const std::string& path,
                          platform::AttributeBounds bounds) {
  if (!bounds.Allows(kLeftOutWord)) return FoundFile::Admitted;
  const std::optional<int> attributes = files.OpenableFileAttributes(path);
  if (!attributes) return FoundFile::NotAFile;
  if (*attributes == kLeftOutWord) return FoundFile::Hidden;
  return FoundFile::Admitted;
}

void GatherFolderTree(platform::Services& services, const std::string& folder,
                      const std::vector<std::string>& patterns, FoundFileSink& sink,
                      bool hiddenSystemFolders) {
  std::vector<std::string> folders{folder + platform::kPathSeparator};
  // The window passes over a folder it cannot read; a gathering walk tells
  // of it, once, whether the walk or the listing of its files meets it.
  std::unordered_set<std::string> unread;
  const auto tellUnread = [&](const std::string& entry, const std::string& description) {
    if (unread.insert(entry).second)
      sink.Unreadable(entry.substr(0, entry.size() - 1), description);
  };
  WalkOptions options;
  options.unread = [&](const std::string& entry, const platform::Failure& failure) {
    tellUnread(entry, failure.Description());
  };
  options.passedOver = [&](const std::string& entry, PassedOver why) {
    sink.PassedOverFolder(filelist::CollapseBackslashes(entry), why);
  };
  options.hiddenSystemFolders = hiddenSystemFolders;
  GetSubDirectories2016(services, folders, true, options);
  FolderFiles files;
  for (const std::string& entry : folders) {
    files.Clear();
    try {
      ListMatchingFiles(services.files, entry, patterns, files);
    } catch (...) {
      tellUnread(entry, platform::DescribeCurrentException());
      continue;
    }
    // Each entry ends in the separator: its files' paths begin so.
    const std::string tidied = filelist::CollapseBackslashes(entry);
    for (const std::size_t i : files.Order()) {
      if (files.LeftOut(i)) {
        sink.LeftOut(Joined(tidied, files.Name(i)), FoundFile::NotUtf8);
        continue;
      }
      GatherFoundFile(services.files, tidied, files.Name(i), files.Bounds(i), sink);
    }
  }
}

}  // namespace tessaline::scan
