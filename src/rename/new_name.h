#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaline::rename {

// Where the file name begins in `path`: just after its last separator, or
// at 0 when it has none.
std::size_t NameStart(std::string_view path);

// The part of `path` after its last separator: the whole path when it has
// none, the empty text when it ends in one.
std::string GetFileName(const std::string& path);

// The path the file gets for `newExtension`, or the path itself when its
// extension already equals the new one letter for letter.
std::string ReplaceExtension(const std::string& path, const std::string& newExtension);

// The same path, added to the end of `out` without a string of its own.
void AppendReplacedExtension(std::string& out, std::string_view path,
                             std::string_view newExtension);

// Whether the naming rule can turn the file name `oldName` into the other
// name `newName` for some new extension.
bool IsNamingRuleChange(std::string_view oldName, std::string_view newName);

// False when `target` would not be a plain name in `path`'s own folder: a
// new extension holding a separator or a NUL would move the file or cut its
// name short.
bool StaysInFolder(std::string_view path, std::string_view target);

}  // namespace tessaline::rename
