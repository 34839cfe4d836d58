#pragma once

#include <string>
#include <string_view>

namespace tessaline::platform {

// What separates the folders and the name of a path, everywhere in the logic.
inline constexpr char kPathSeparator = '/';

// The path without its trailing separators; "/" stays itself.
constexpr std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == kPathSeparator) path.remove_suffix(1);
  return path;
}

// The folder part of a path as the file system takes it: "." for a bare
// name, "/" for a name in the root.
constexpr std::string_view FolderOf(std::string_view path) {
  const std::string_view::size_type slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Everything after the path's last separator: empty when it ends in one.
constexpr std::string_view NameOf(std::string_view path) {
  const std::string_view::size_type slash = path.rfind(kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The last name of the path, trailing separators ignored; empty for "/".
constexpr std::string_view LastName(std::string_view path) {
  return NameOf(WithoutTrailingSeparators(path));
}

// Ends the folder's path with a separator, ready for a name to follow, unless
// it ends with one already ("/" among them).
inline void EndWithSeparator(std::string& folder) {
  if (!folder.ends_with(kPathSeparator)) folder += kPathSeparator;
}

// The path of `name` in `folder`, one separator between them.
inline std::string JoinedPath(std::string_view folder, std::string_view name) {
  std::string path(folder);
  EndWithSeparator(path);
  path += name;
  return path;
}

// A name that begins with "." is hidden, as every file manager here shows
// it; "." and ".." themselves are the folder and its parent, never hidden.
constexpr bool IsHiddenName(std::string_view name) {
  return name.starts_with('.') && name != "." && name != "..";
}

}  // namespace tessaline::platform
