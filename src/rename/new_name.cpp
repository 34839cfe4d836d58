#include "rename/new_name.h"

#include <cstring>

#include "platform/files.h"

namespace tessaline::rename {

std::size_t NameStart(std::string_view path) {
  const std::string_view::size_type slash = path.rfind(platform::kPathSeparator);
  return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string GetFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string ReplaceExtension(const std::string& path, const std::string& newExtension) {
  std::string target;
  AppendReplacedExtension(target, path, newExtension);
  return target;
}

void AppendReplacedExtension(std::string& out, std::string_view path,
                             std::string_view newExtension) {
  // One look back from the end finds the extension: it stops at the last
  // dot, or at the separator before the name when the name has none.
  std::size_t start = path.size();
  while (start > 0 && path[start - 1] != '.' && path[start - 1] != platform::kPathSeparator) {
    --start;
  }
  const bool hasDot = start > 0 && path[start - 1] == '.';
  const std::string_view oldExtension = hasDot ? path.substr(start) : std::string_view();
  if (oldExtension == newExtension) {
    out += path;
    return;
  }
  if (hasDot) {
    out += path.substr(0, start);
  } else {
    out += path;
    out += '.';
  }
  out += newExtension;
}

bool IsNamingRuleChange(std::string_view oldName, std::string_view newName) {
  if (oldName.empty() || newName == oldName || oldName.find('/') != std::string_view::npos) {
    return false;
  }
  // What the rule keeps of the old name: up to its last dot, or all of it
  // and a dot of its own.
  const std::string_view::size_type dot = oldName.rfind('.');
  const std::size_t kept = dot == std::string_view::npos ? oldName.size() + 1 : dot + 1;
  if (newName.size() < kept) return false;
  const std::string_view extension = newName.substr(kept);
  if (extension.find('/') != std::string_view::npos ||
      extension.find('\0') != std::string_view::npos) {
    return false;
  }
  std::string built;
  AppendReplacedExtension(built, oldName, extension);
  return built == newName;
}

bool StaysInFolder(std::string_view path, std::string_view target) {
  const std::string_view::size_type nameStart = NameStart(path);
  if (target.size() <= nameStart ||
      (nameStart > 0 && std::memcmp(target.data(), path.data(), nameStart) != 0)) {
    return false;
  }
  if (std::memchr(target.data(), '\0', target.size()) != nullptr) return false;
  return std::memchr(target.data() + nameStart, platform::kPathSeparator,
                     target.size() - nameStart) == nullptr;
}

}  // namespace tessaline::rename
