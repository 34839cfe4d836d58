#include "filelist/collapse_backslashes.h"

namespace tessaline::filelist {

namespace {

constexpr char kSeparator = '/';

void AppendCollapsed(std::string& out, const std::string& path, std::size_t from) {
  for (std::size_t i = from; i < path.size(); ++i) {
    out += path[i];
    if (path[i] == kSeparator && i + 1 < path.size() && path[i + 1] == kSeparator) ++i;
  }
}

}  // namespace

std::string CollapseBackslashes(const std::string& path) {
  std::string result;
  result.reserve(path.size());
  if (path.empty() || path.front() != kSeparator) {
    AppendCollapsed(result, path, 0);
    return result;
  }
  std::size_t k = 1;
  while (k < path.size() && path[k] == kSeparator) ++k;
  result += kSeparator;
  AppendCollapsed(result, path, k);
  return result;
}

}  // namespace tessaline::filelist
