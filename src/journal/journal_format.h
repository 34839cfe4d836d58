#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/renamer.h"

namespace tessaline::journal {

// The byte layout of a run's journal. A journal is an eight-byte header
// followed by records, each of them
//
//   kind (1 byte) | payload length (4 bytes) | payload | CRC-32 (4 bytes)
//
// numbers little-endian, the CRC-32 taken over kind, length and payload.
inline constexpr std::string_view kJournalHeader = "TSLJRNL3";
// The version before: each record carries the file's own birth time. Still
// read and undone.
inline constexpr std::string_view kPreviousJournalHeader = "TSLJRNL2";
// The first version named files by path alone; undo cannot tell whether the
// file at a name is the one that run renamed.
inline constexpr std::string_view kFormerJournalHeader = "TSLJRNL1";
// Every version's header begins so, followed by its number.
inline constexpr std::string_view kHeaderStem = "TSLJRNL";

// How a run was started, as its journal keeps it.
enum class RunOrigin : std::uint8_t {
  Unknown = 0,
  Window = 1,       // "Start Renaming"
  CommandLine = 2,  // --to
  FromContent = 3,  // extensions fixed from what the files hold
};

enum class RecordKind : char {
  // The run itself, the first record. Payload: the birth bound (8 bytes, a
  // signed count of nanoseconds since 1970: every file the run renames was
  // born before it, by the stamps of file systems whose stamps keep to a
  // floor), when the run started (8 bytes, the same clock), how it was
  // started (1 byte), the birth bound by the kernel's coarse clock (8
  // bytes). Later versions may add bytes behind these.
  Run = 'H',
  // One rename, recorded before it is made; the renames are numbered from 0
  // in the order of their records. Payload: the file as the run knew it
  // (device 8 bytes, inode 8 bytes, kind 1 byte, handle length 1 byte, the
  // handle), how many bytes the old path shares with the old path of the
  // rename recorded before, withdrawn or not (4 bytes; 0 for the first), the
  // length of the rest (4 bytes), the rest; how many bytes the new path
  // shares with this old path (4 bytes), the rest of the new path.
  Rename = 'R',
  // Payload: a rename's number (4 bytes), then a temporary name its file
  // is about to take on its way.
  Temporary = 'T',
  // Payload: a rename's number (4 bytes), then why it did not happen, in the
  // words the run reported.
  Failed = 'F',
  // Payload: a count (4 bytes): the last renames recorded, not made, never
  // will be; they are no longer part of the run.
  Withdrawn = 'W',
  End = 'E',  // the run came to its end
  // Written by undo. Payload: a rename's number (4 bytes): its file is back
  // under its old name, or was found under neither name.
  Back = 'B',
  Gone = 'G',
  Undone = 'U',  // the run has been undone
};

// The CRC-32 of the records' checks.
std::uint32_t Crc32(std::string_view bytes);

// What a journal says of the run as a whole.
struct RunFacts {
  std::int64_t bornBefore = 0;  // nanoseconds since 1970
  std::int64_t started = 0;
  RunOrigin origin = RunOrigin::Unknown;
  std::int64_t tickedBefore = 0;
  friend bool operator==(const RunFacts&, const RunFacts&) = default;
};

// A file as the run knew it when it recorded the rename.
struct RecordedFile {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  platform::FileKind kind = platform::FileKind::Unknown;
  std::string handle;  // empty where the run took none
  friend bool operator==(const RecordedFile&, const RecordedFile&) = default;
};

// Each appends one whole record to `out`.
void AppendRun(std::string& out, const RunFacts& run);
// A rename recorded after another whose old path was `previousOldPath`
// (empty for the first).
void AppendRename(std::string& out, const RecordedFile& file, std::string_view previousOldPath,
                  std::string_view oldPath, std::string_view newPath);
void AppendTemporary(std::string& out, std::uint32_t rename, std::string_view temporaryPath);
void AppendFailed(std::string& out, std::uint32_t rename, std::string_view reason);
void AppendWithdrawn(std::string& out, std::uint32_t count);
void AppendOutcome(std::string& out, RecordKind kind, std::uint32_t rename);  // Back or Gone
void AppendMark(std::string& out, RecordKind kind);                           // End or Undone

// The records of the previous version, for tests and for reading old
// journals.
namespace previous {
enum class RecordKind : char {
  Rename = 'R',       // identity (device, inode, birth: 8 bytes each), old length, old, new
  RenameAfter = 'N',  // the same told against the rename before
  Temporary = 'T',
  Failed = 'F',
  End = 'E',
  Undone = 'U',
};
void AppendRename(std::string& out, platform::FileIdentity file, std::string_view oldPath,
                  std::string_view newPath);
void AppendRenameAfter(std::string& out, platform::FileIdentity file,
                       std::string_view previousOldPath, std::string_view oldPath,
                       std::string_view newPath);
void AppendTemporary(std::string& out, std::string_view temporaryPath);
void AppendMark(std::string& out, RecordKind kind);
}  // namespace previous

// One rename the run asked for, as far as the journal knows its fate.
struct JournalEntry {
  RecordedFile file;
  // The identity as the previous version recorded it, birth included; only
  // in its journals.
  platform::FileIdentity previousIdentity;
  std::string oldPath;
  std::string newPath;
  // The last temporary name the file was about to take on its way, if any.
  std::string temporaryPath;
  bool failed = false;
  std::string reason;  // why it failed, where the journal says
  // A journal of the previous version ends before it could say whether
  // this rename happened.
  bool uncertain = false;
  enum class Outcome : std::uint8_t { Open, Back, Gone };
  Outcome outcome = Outcome::Open;  // what an undo found of it
  friend bool operator==(const JournalEntry&, const JournalEntry&) = default;
};

struct Journal {
  enum class State : std::uint8_t {
    Empty,   // no byte at all: a run that never wrote its header
    Sound,   // every byte read as records
    Former,  // written by the first version
    Newer,   // written by a later version than this one
    // Bytes that are not whole records: a record that fails its check or
    // makes no sense where it stands, or anything behind one. Whatever is
    // read before them is still told.
    Damaged,
  };
  State state = State::Empty;
  int version = 0;  // of the format: 2 or 3 when read
  RunFacts run;
  std::vector<JournalEntry> entries;  // in the order of the run, up to any damage
  std::size_t records = 0;            // whole records read
  bool finished = false;              // the run reached its end record
  bool undone = false;
  // The journal ends in the middle of a record that was being written when
  // the run stopped: whatever it held never happened, since a rename is made
  // only after its record is whole.
  bool cutShort = false;
  // The length of the records read; any bytes behind it are damage or a
  // record cut short.
  std::size_t validLength = 0;
  // The old path of the last rename record read, withdrawn or not: the next
  // one is told against it.
  std::string lastOldPath;
};

Journal ReadJournal(std::string_view bytes);

}  // namespace tessaline::journal
