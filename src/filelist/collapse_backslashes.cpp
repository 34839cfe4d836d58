#include "filelist/collapse_backslashes.h"

#include "platform/files.h"

namespace tessaline::filelist {

namespace {

void AppendCollapsed(std::string& out, const std::string& path, std::size_t from) {
  for (std::size_t i = from; i < path.size(); ++i) {
    out += path[i];
    if (path[i] == platform::kPathSeparator && i + 1 < path.size() &&
        path[i + 1] == platform::kPathSeparator)
      ++i;
  }
}

}  // namespace

std::string CollapseBackslashes(const std::string& path) {
  std::string result;
  result.reserve(path.size());
  if (path.empty() || path.front() != platform::kPathSeparator) {
    AppendCollapsed(result, path, 0);
    return result;
  }
  std::size_t k = 1;
  while (k < path.size() && path[k] == platform::kPathSeparator) ++k;
  result += platform::kPathSeparator;
  AppendCollapsed(result, path, k);
  return result;
}

}  // namespace tessaline::filelist
