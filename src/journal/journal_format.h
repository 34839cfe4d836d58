#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::journal {

// The byte layout of a run's journal. A journal is the header followed by
// records, each of them
//
//   kind (1 byte) | payload length (4 bytes) | payload | CRC-32 (4 bytes)
//
// numbers little-endian, the CRC-32 taken over kind, length and payload. A
// record that is cut short, fails its check or makes no sense where it stands
// ends the journal: a process killed in the middle of a write leaves at most
// one such record, and nothing after it is read.
inline constexpr std::string_view kJournalHeader = "TSLJRNL1";

enum class RecordKind : char {
  Rename = 'R',  // payload: old path length (4 bytes), old path, new path
  // A rename told by how it differs from the one before it, so that a run
  // through one folder takes a few bytes a file. Payload: how many bytes
  // the old path shares with the last rename's old path (4 bytes), the
  // length of the rest (4 bytes), the rest; how many bytes the new path
  // shares with this old path (4 bytes), the rest of the new path.
  RenameAfter = 'N',
  Temporary = 'T',  // payload: a temporary name the last rename's file is about to take
  Failed = 'F',     // the last rename did not happen
  End = 'E',        // the run came to its end
  Undone = 'U',     // the run has been undone
};

std::uint32_t Crc32(std::string_view bytes);

// Each appends one whole record to `out`.
void AppendRename(std::string& out, std::string_view oldPath, std::string_view newPath);
// A rename recorded after another whose old path was `previousOldPath`.
void AppendRenameAfter(std::string& out, std::string_view previousOldPath, std::string_view oldPath,
                       std::string_view newPath);
void AppendTemporary(std::string& out, std::string_view temporaryPath);
void AppendMark(std::string& out, RecordKind kind);  // Failed, End or Undone

// One rename the run asked for, as far as the journal knows its fate.
struct JournalEntry {
  std::string oldPath;
  std::string newPath;
  // The last temporary name the file was about to take on its way, if any.
  std::string temporaryPath;
  bool failed = false;
  // The journal ends before it could say whether the rename happened.
  bool uncertain = false;
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct Journal {
  bool validHeader = false;
  std::vector<JournalEntry> entries;  // in the order of the run
  bool finished = false;              // the run reached its end record
  bool undone = false;
  // The length of the part that was read; whatever follows is a torn or
  // damaged tail.
  std::size_t validLength = 0;
};

Journal ReadJournal(std::string_view bytes);

}  // namespace tessaline::journal
