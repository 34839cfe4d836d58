#include "rename/new_name.h"

#include "platform/files.h"

namespace tessaline::rename {

namespace {

std::string::size_type NameStart(std::string_view path) {
  const std::string::size_type slash = path.rfind(platform::kPathSeparator);
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

std::string GetFileName(const std::string& path) { return path.substr(NameStart(path)); }

ExtensionCut CutAtExtension(const std::string& path) {
  const std::string::size_type dot = path.rfind('.');
  if (dot == std::string::npos || dot < NameStart(path)) return {path + '.', {}};
  return {path.substr(0, dot + 1), path.substr(dot + 1)};
}

std::string ReplaceExtension(const std::string& path, const std::string& newExtension) {
  std::string target;
  AppendReplacedExtension(target, path, newExtension);
  return target;
}

// The cut CutAtExtension makes, taken in place.
void AppendReplacedExtension(std::string& out, std::string_view path,
                             std::string_view newExtension) {
  const std::string_view::size_type dot = path.rfind('.');
  const bool hasDot = dot != std::string_view::npos && dot >= NameStart(path);
  const std::string_view oldExtension = hasDot ? path.substr(dot + 1) : std::string_view();
  if (oldExtension == newExtension) {
    out += path;
    return;
  }
  if (hasDot) {
    out += path.substr(0, dot + 1);
  } else {
    out += path;
    out += '.';
  }
  out += newExtension;
}

bool StaysInFolder(std::string_view path, std::string_view target) {
  const std::string_view::size_type nameStart = NameStart(path);
  if (target.size() <= nameStart || target.compare(0, nameStart, path, 0, nameStart) != 0) {
    return false;
  }
  if (target.find('\0') != std::string_view::npos) return false;
  return target.find(platform::kPathSeparator, nameStart) == std::string_view::npos;
}

}  // namespace tessaline::rename
