#pragma once

#include <string>

#include "journal/journal_format.h"

namespace tessaline::testsupport {

// Single journal records as bytes, for building journals by hand.
inline std::string RenameRecord(platform::FileIdentity file, const std::string& from,
                                const std::string& to) {
  std::string out;
  journal::AppendRename(out, file, from, to);
  return out;
}

inline std::string MarkRecord(journal::RecordKind kind) {
  std::string out;
  journal::AppendMark(out, kind);
  return out;
}

inline std::string TemporaryRecord(const std::string& path) {
  std::string out;
  journal::AppendTemporary(out, path);
  return out;
}

}  // namespace tessaline::testsupport
