#pragma once

#include <string>

#include "journal/journal_format.h"

namespace tessaline::testsupport {

// Single journal records as bytes, for building journals by hand.

// The run's own record, which every journal of this version begins with.
inline std::string RunRecord(std::int64_t bornBefore = 2'000'000'000'000'000'000,
                             journal::RunOrigin origin = journal::RunOrigin::Window) {
  std::string out;
  journal::AppendRun(out, {bornBefore, bornBefore, origin, bornBefore});
  return out;
}

// The header and the run's record: a journal before its first rename.
inline std::string JournalStart(std::int64_t bornBefore = 2'000'000'000'000'000'000) {
  return std::string(journal::kJournalHeader) + RunRecord(bornBefore);
}

// A rename told by itself: against no rename before it.
inline std::string RenameRecord(const journal::RecordedFile& file, const std::string& from,
                                const std::string& to, const std::string& previousFrom = {}) {
  std::string out;
  journal::AppendRename(out, file, previousFrom, from, to);
  return out;
}

inline std::string MarkRecord(journal::RecordKind kind) {
  std::string out;
  journal::AppendMark(out, kind);
  return out;
}

inline std::string TemporaryRecord(std::uint32_t rename, const std::string& path) {
  std::string out;
  journal::AppendTemporary(out, rename, path);
  return out;
}

inline std::string FailedRecord(std::uint32_t rename, const std::string& reason) {
  std::string out;
  journal::AppendFailed(out, rename, reason);
  return out;
}

inline std::string WithdrawnRecord(std::uint32_t count) {
  std::string out;
  journal::AppendWithdrawn(out, count);
  return out;
}

inline std::string OutcomeRecord(journal::RecordKind kind, std::uint32_t rename) {
  std::string out;
  journal::AppendOutcome(out, kind, rename);
  return out;
}

// The records of the version before.
inline std::string PreviousRenameRecord(platform::FileIdentity file, const std::string& from,
                                        const std::string& to) {
  std::string out;
  journal::previous::AppendRename(out, file, from, to);
  return out;
}

inline std::string PreviousMarkRecord(journal::previous::RecordKind kind) {
  std::string out;
  journal::previous::AppendMark(out, kind);
  return out;
}

}  // namespace tessaline::testsupport
