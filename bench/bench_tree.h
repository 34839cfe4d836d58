#pragma once

// What the benchmarks over a generated folder tree share: making an empty
// file, and the reference they are measured against.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tessaline::bench {

// An empty file, made as cheaply as the system allows.
inline void Touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  if (fd >= 0) ::close(fd);
}

// The files of a rename benchmark: report-N.txt, all in `root` or spread
// over `folders` sub-folders of it. Gives every file's path up to and
// including its dot, so a side can rename stem + "txt" to stem + "csv".
// Only names: a process that renames files another one made knows them
// from this.
inline std::vector<std::string> RenameStems(const std::string& root, std::size_t folders,
                                            std::size_t perFolder) {
  std::vector<std::string> stems;
  stems.reserve(folders * perFolder);
  for (std::size_t f = 0; f < folders; ++f) {
    std::string folder = root;
    if (folders > 1) folder += "/folder-" + std::to_string(1000 + f);
    for (std::size_t i = 0; i < perFolder; ++i) {
      stems.push_back(folder + "/report-" + std::to_string(100000 + f * perFolder + i) + ".");
    }
  }
  return stems;
}

// The same, with the folders and the files made.
inline std::vector<std::string> MakeRenameFiles(const std::string& root, std::size_t folders,
                                                std::size_t perFolder) {
  if (folders > 1) {
    for (std::size_t f = 0; f < folders; ++f) {
      ::mkdir((root + "/folder-" + std::to_string(1000 + f)).c_str(), 0755);
    }
  }
  std::vector<std::string> stems = RenameStems(root, folders, perFolder);
  for (const std::string& stem : stems) Touch(stem + "txt");
  return stems;
}

// The reference walk: reads every folder once, stats every entry, keeps the
// paths of the files whose names end with `suffix` (every file when it is
// empty), and hands each to `take` when given. Answers how many it kept.
template <class Take = void (*)(const std::string&)>
std::size_t ReferenceWalk(const std::string& root, std::string_view suffix = {},
                          Take&& take = nullptr) {
  std::vector<std::string> found;
  std::deque<std::string> queue{root};
  while (!queue.empty()) {
    const std::string folder = std::move(queue.front());
    queue.pop_front();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) continue;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      std::string path = folder + "/" + entry->d_name;
      struct stat info {};
      if (::stat(path.c_str(), &info) != 0) continue;
      if (S_ISDIR(info.st_mode)) {
        queue.push_back(std::move(path));
      } else if (name.ends_with(suffix)) {
        if constexpr (!std::is_same_v<std::decay_t<Take>, void (*)(const std::string&)>) take(path);
        found.push_back(std::move(path));
      }
    }
    ::closedir(dir);
  }
  return found.size();
}

}  // namespace tessaline::bench
