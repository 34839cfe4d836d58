#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace tessaline::journal {

// The byte layout of a run's journal. A journal is the header followed by
// records, each of them
//
//   kind (1 byte) | payload length (4 bytes) | payload | CRC-32 (4 bytes)
//
// numbers little-endian, the CRC-32 taken over kind, length and payload.
inline constexpr std::string_view kJournalHeader = "TSLJRNL2";
// Journals of earlier versions name files by path alone; undo cannot tell
// whether the file at a name is the one that run renamed.
inline constexpr std::string_view kFormerJournalHeader = "TSLJRNL1";

enum class RecordKind : char {
  // Payload: the file's identity (device, inode and birth, 8 bytes each),
  // old path length (4 bytes), old path, new path.
  Rename = 'R',
  // A rename told by how it differs from the one before it, so that a run
  // through one folder takes a few bytes a file. Payload: the identity,
  // how many bytes the old path shares with the last rename's old path (4
  // bytes), the length of the rest (4 bytes), the rest; how many bytes the
  // new path shares with this old path (4 bytes), the rest of the new path.
  RenameAfter = 'N',
  Temporary = 'T',  // payload: a temporary name the last rename's file is about to take
  Failed = 'F',     // the last rename did not happen
  End = 'E',        // the run came to its end
  Undone = 'U',     // the run has been undone
};

// The CRC-32 of the records' checks.
std::uint32_t Crc32(std::string_view bytes);

// Each appends one whole record to `out`.
void AppendRename(std::string& out, platform::FileIdentity file, std::string_view oldPath,
                  std::string_view newPath);
// A rename recorded after another whose old path was `previousOldPath`.
void AppendRenameAfter(std::string& out, platform::FileIdentity file,
                       std::string_view previousOldPath, std::string_view oldPath,
                       std::string_view newPath);
void AppendTemporary(std::string& out, std::string_view temporaryPath);
void AppendMark(std::string& out, RecordKind kind);  // Failed, End or Undone

// One rename the run asked for, as far as the journal knows its fate.
struct JournalEntry {
  platform::FileIdentity file;  // the file renamed, as it was known before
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
  enum class State : std::uint8_t {
    Empty,   // no byte at all: a run that never wrote its header
    Sound,   // every byte read as records
    Former,  // written by an earlier version
    // Bytes that are not whole records, anywhere: a record that fails its
    // check, is cut short or makes no sense where it stands. Whatever is
    // read before them is still told.
    Damaged,
  };
  State state = State::Empty;
  std::vector<JournalEntry> entries;  // in the order of the run, up to any damage
  std::size_t records = 0;            // whole records read
  bool finished = false;              // the run reached its end record
  bool undone = false;
  // The length of the records read; any bytes behind it are damage.
  std::size_t validLength = 0;
};

Journal ReadJournal(std::string_view bytes);

}  // namespace tessaline::journal
