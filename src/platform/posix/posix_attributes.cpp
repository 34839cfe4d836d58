#include "platform/posix/posix_attributes.h"

#include <cerrno>

#include "platform/files.h"
#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

namespace {

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

}  // namespace

PathState ReadPathState(const std::string& path) {
  PathState state;
  const std::string_view trimmed = WithoutTrailingSeparators(path);
  const std::string own(trimmed);
  if (::lstat(own.c_str(), &state.own) != 0) throw FailureFromErrno(errno);
  if (!S_ISLNK(state.own.st_mode)) {
    state.target = state.own;
    state.hasTarget = true;
  } else if (::stat(own.c_str(), &state.target) == 0) {
    state.hasTarget = true;
  } else {
    state.targetError = errno;
  }
  return state;
}

std::string_view LastName(std::string_view path) {
  path = WithoutTrailingSeparators(path);
  if (path == "/") return {};
  const std::string_view::size_type slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int AttributeWord(std::string_view name, const PathState& state) {
  int word = 0;
  const bool folder = state.hasTarget && S_ISDIR(state.target.st_mode);
  if (folder) {
    word |= kAttrDirectory;
  } else {
    word |= kAttrArchive;
  }
  if (S_ISLNK(state.own.st_mode)) word |= kAttrAlias;
  if (name.starts_with('.') && name != "." && name != "..") word |= kAttrHidden;
  // A link's own permission bits mean nothing; what it leads to decides.
  const struct stat& permissions = state.hasTarget ? state.target : state.own;
  if ((permissions.st_mode & S_IWUSR) == 0) word |= kAttrReadOnly;
  return word;
}

}  // namespace tessaline::platform::posix
