#include "journal/journal_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tessaline::journal {

namespace {

constexpr std::size_t kRecordHead = 5;  // kind and payload length
constexpr std::size_t kRecordCheck = 4;
constexpr std::size_t kPreviousIdentity = 24;
// No path is this long; a length beyond it is damage, not a record.
constexpr std::uint32_t kLongestPayload = 1u << 20;
// The run record's bytes this version writes and reads; a later version may
// add more. The shortest that is read leaves out the coarse bound.
constexpr std::size_t kRunFactsLength = 25;
constexpr std::size_t kShortestRunFacts = 17;
// Device, inode, kind and the handle's length, before the handle.
constexpr std::size_t kFileHead = 18;

// Writers into a record being filled: each puts its bytes at `at` and
// answers where the next ones go.
char* PutNumber(char* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return at + bytes;
}
char* PutNumber(char* at, std::uint32_t value) { return PutNumber(at, value, 4); }

char* PutBytes(char* at, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

std::uint64_t NumberAt(std::string_view bytes, std::size_t at, int size = 4) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Writes the record around a payload of `payloadLength` bytes that `fill`
// puts at the place it is given, sized once and filled in place.
template <class Fill>
void AppendRecord(std::string& out, char kind, std::size_t payloadLength, Fill&& fill) {
  const std::size_t start = out.size();
  out.resize(start + kRecordHead + payloadLength + kRecordCheck);
  char* const record = out.data() + start;
  record[0] = kind;
  fill(PutNumber(record + 1, static_cast<std::uint32_t>(payloadLength)));
  PutNumber(record + kRecordHead + payloadLength,
            Crc32(std::string_view(record, kRecordHead + payloadLength)));
}

std::size_t Shared(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

void AppendNumbered(std::string& out, RecordKind kind, std::uint32_t rename,
                    std::string_view text) {
  AppendRecord(out, static_cast<char>(kind), 4 + text.size(),
               [&](char* at) { PutBytes(PutNumber(at, rename), text); });
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void AppendRun(std::string& out, const RunFacts& run) {
  AppendRecord(out, static_cast<char>(RecordKind::Run), kRunFactsLength, [&](char* at) {
    at = PutNumber(at, static_cast<std::uint64_t>(run.bornBefore), 8);
    at = PutNumber(at, static_cast<std::uint64_t>(run.started), 8);
    *at++ = static_cast<char>(run.origin);
    PutNumber(at, static_cast<std::uint64_t>(run.tickedBefore), 8);
  });
}

void AppendRename(std::string& out, const RecordedFile& file, std::string_view previousOldPath,
                  std::string_view oldPath, std::string_view newPath) {
  const std::string_view handle =
      std::string_view(file.handle).substr(0, std::min<std::size_t>(file.handle.size(), 255));
  const std::size_t keepOld = Shared(previousOldPath, oldPath);
  const std::size_t keepNew = Shared(oldPath, newPath);
  const std::string_view restOld = oldPath.substr(keepOld);
  const std::string_view restNew = newPath.substr(keepNew);
  AppendRecord(out, static_cast<char>(RecordKind::Rename),
               kFileHead + handle.size() + 12 + restOld.size() + restNew.size(), [&](char* at) {
                 at = PutNumber(PutNumber(at, file.device, 8), file.inode, 8);
                 *at++ = static_cast<char>(file.kind);
                 *at++ = static_cast<char>(handle.size());
                 at = PutBytes(at, handle);
                 at = PutNumber(at, static_cast<std::uint32_t>(keepOld));
                 at = PutBytes(PutNumber(at, static_cast<std::uint32_t>(restOld.size())), restOld);
                 PutBytes(PutNumber(at, static_cast<std::uint32_t>(keepNew)), restNew);
               });
}

void AppendTemporary(std::string& out, std::uint32_t rename, std::string_view temporaryPath) {
  AppendNumbered(out, RecordKind::Temporary, rename, temporaryPath);
}

void AppendFailed(std::string& out, std::uint32_t rename, std::string_view reason) {
  AppendNumbered(out, RecordKind::Failed, rename, reason);
}

void AppendWithdrawn(std::string& out, std::uint32_t count) {
  AppendNumbered(out, RecordKind::Withdrawn, count, {});
}

void AppendOutcome(std::string& out, RecordKind kind, std::uint32_t rename) {
  AppendNumbered(out, kind, rename, {});
}

void AppendMark(std::string& out, RecordKind kind) {
  AppendRecord(out, static_cast<char>(kind), 0, [](char*) {});
}

namespace previous {

namespace {
char* PutIdentity(char* at, platform::FileIdentity file) {
  return PutNumber(PutNumber(PutNumber(at, file.device, 8), file.inode, 8), file.birth, 8);
}
}  // namespace

void AppendRename(std::string& out, platform::FileIdentity file, std::string_view oldPath,
                  std::string_view newPath) {
  AppendRecord(out, static_cast<char>(RecordKind::Rename),
               kPreviousIdentity + 4 + oldPath.size() + newPath.size(), [&](char* at) {
                 at = PutNumber(PutIdentity(at, file), static_cast<std::uint32_t>(oldPath.size()));
                 PutBytes(PutBytes(at, oldPath), newPath);
               });
}

void AppendRenameAfter(std::string& out, platform::FileIdentity file,
                       std::string_view previousOldPath, std::string_view oldPath,
                       std::string_view newPath) {
  const std::size_t keepOld = Shared(previousOldPath, oldPath);
  const std::size_t keepNew = Shared(oldPath, newPath);
  const std::string_view restOld = oldPath.substr(keepOld);
  const std::string_view restNew = newPath.substr(keepNew);
  AppendRecord(out, static_cast<char>(RecordKind::RenameAfter),
               kPreviousIdentity + 12 + restOld.size() + restNew.size(), [&](char* at) {
                 at = PutNumber(PutIdentity(at, file), static_cast<std::uint32_t>(keepOld));
                 at = PutBytes(PutNumber(at, static_cast<std::uint32_t>(restOld.size())), restOld);
                 PutBytes(PutNumber(at, static_cast<std::uint32_t>(keepNew)), restNew);
               });
}

void AppendTemporary(std::string& out, std::string_view temporaryPath) {
  AppendRecord(out, static_cast<char>(RecordKind::Temporary), temporaryPath.size(),
               [&](char* at) { PutBytes(at, temporaryPath); });
}

void AppendMark(std::string& out, RecordKind kind) {
  AppendRecord(out, static_cast<char>(kind), 0, [](char*) {});
}

}  // namespace previous

namespace {

platform::FileIdentity PreviousIdentityAt(std::string_view payload) {
  return {NumberAt(payload, 0, 8), NumberAt(payload, 8, 8), NumberAt(payload, 16, 8)};
}

// The old path told against the one before, and the new path against it,
// from `at` in the payload; false when they make no sense.
bool TakePaths(std::string_view payload, std::size_t at, const std::string& previous,
               JournalEntry& entry) {
  const std::size_t length = payload.size();
  if (length < at + 12) return false;
  const std::uint64_t keepOld = NumberAt(payload, at);
  const std::uint64_t restOld = NumberAt(payload, at + 4);
  if (keepOld > previous.size() || restOld > length - at - 12) return false;
  entry.oldPath.assign(previous, 0, keepOld);
  entry.oldPath += payload.substr(at + 8, restOld);
  const std::uint64_t keepNew = NumberAt(payload, at + 8 + restOld);
  if (keepNew > entry.oldPath.size()) return false;
  entry.newPath.assign(entry.oldPath, 0, keepNew);
  entry.newPath += payload.substr(at + 12 + restOld);
  return true;
}

// Reads one record of the previous version; false when it makes no sense
// where it stands.
bool TakePrevious(Journal& journal, char kind, std::string_view payload) {
  using Kind = previous::RecordKind;
  const std::size_t length = payload.size();
  if (journal.undone || (journal.finished && kind != static_cast<char>(Kind::Undone))) {
    return false;
  }
  switch (static_cast<Kind>(kind)) {
    case Kind::Rename: {
      if (length < kPreviousIdentity + 4) return false;
      const std::uint64_t oldLength = NumberAt(payload, kPreviousIdentity);
      if (oldLength > length - kPreviousIdentity - 4) return false;
      JournalEntry entry;
      entry.previousIdentity = PreviousIdentityAt(payload);
      entry.oldPath = payload.substr(kPreviousIdentity + 4, oldLength);
      entry.newPath = payload.substr(kPreviousIdentity + 4 + oldLength);
      journal.entries.push_back(std::move(entry));
      return true;
    }
    case Kind::RenameAfter: {
      if (journal.entries.empty() || length < kPreviousIdentity + 12) return false;
      JournalEntry entry;
      entry.previousIdentity = PreviousIdentityAt(payload);
      if (!TakePaths(payload, kPreviousIdentity, journal.entries.back().oldPath, entry)) {
        return false;
      }
      journal.entries.push_back(std::move(entry));
      return true;
    }
    case Kind::Temporary:
      if (journal.entries.empty() || journal.entries.back().failed || length == 0) return false;
      journal.entries.back().temporaryPath = std::string(payload);
      return true;
    case Kind::Failed:
      if (length != 0 || journal.entries.empty() || journal.entries.back().failed) return false;
      journal.entries.back().failed = true;
      return true;
    case Kind::End:
      journal.finished = length == 0;
      return journal.finished;
    case Kind::Undone:
      journal.undone = length == 0;
      return journal.undone;
  }
  return false;
}

// The rename a numbered record speaks of, or null when there is none.
JournalEntry* Numbered(Journal& journal, std::string_view payload) {
  if (payload.size() < 4) return nullptr;
  const std::uint64_t rename = NumberAt(payload, 0);
  return rename < journal.entries.size() ? &journal.entries[rename] : nullptr;
}

// Reads one record of this version; false when it makes no sense where it
// stands.
bool Take(Journal& journal, char kind, std::string_view payload) {
  const std::size_t length = payload.size();
  if (journal.records == 0) {
    // The run's own record comes first, and only there.
    if (kind != static_cast<char>(RecordKind::Run) || length < kShortestRunFacts) return false;
    journal.run.bornBefore = static_cast<std::int64_t>(NumberAt(payload, 0, 8));
    journal.run.started = static_cast<std::int64_t>(NumberAt(payload, 8, 8));
    journal.run.origin = static_cast<RunOrigin>(payload[16]);
    journal.run.tickedBefore = length >= kRunFactsLength
                                   ? static_cast<std::int64_t>(NumberAt(payload, 17, 8))
                                   : journal.run.bornBefore;
    return true;
  }
  if (journal.undone) return false;
  const auto outcome = [&](JournalEntry::Outcome what) {
    JournalEntry* entry = Numbered(journal, payload);
    if (!entry || length != 4 || entry->outcome != JournalEntry::Outcome::Open) return false;
    entry->outcome = what;
    return true;
  };
  switch (static_cast<RecordKind>(kind)) {
    case RecordKind::Back:
      return outcome(JournalEntry::Outcome::Back);
    case RecordKind::Gone:
      return outcome(JournalEntry::Outcome::Gone);
    case RecordKind::Undone:
      journal.undone = length == 0;
      return journal.undone;
    default:
      break;
  }
  if (journal.finished) return false;
  switch (static_cast<RecordKind>(kind)) {
    case RecordKind::Rename: {
      if (length < kFileHead) return false;
      JournalEntry entry;
      entry.file.device = NumberAt(payload, 0, 8);
      entry.file.inode = NumberAt(payload, 8, 8);
      entry.file.kind = static_cast<platform::FileKind>(payload[16]);
      const std::size_t handle = static_cast<unsigned char>(payload[17]);
      if (length < kFileHead + handle) return false;
      entry.file.handle = payload.substr(kFileHead, handle);
      if (!TakePaths(payload, kFileHead + handle, journal.lastOldPath, entry)) return false;
      journal.lastOldPath = entry.oldPath;
      journal.entries.push_back(std::move(entry));
      return true;
    }
    case RecordKind::Temporary: {
      JournalEntry* entry = Numbered(journal, payload);
      if (!entry || entry->failed || length == 4) return false;
      entry->temporaryPath = payload.substr(4);
      return true;
    }
    case RecordKind::Failed: {
      JournalEntry* entry = Numbered(journal, payload);
      if (!entry || entry->failed) return false;
      entry->failed = true;
      entry->reason = payload.substr(4);
      return true;
    }
    case RecordKind::Withdrawn: {
      if (length != 4) return false;
      const std::uint64_t count = NumberAt(payload, 0);
      if (count > journal.entries.size()) return false;
      journal.entries.resize(journal.entries.size() - count);
      return true;
    }
    case RecordKind::End:
      journal.finished = length == 0;
      return journal.finished;
    default:
      return false;
  }
}

bool AllZero(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == '\0'; });
}

}  // namespace

Journal ReadJournal(std::string_view bytes) {
  Journal journal;
  if (bytes.empty()) return journal;
  if (bytes.starts_with(kFormerJournalHeader)) {
    journal.state = Journal::State::Former;
    return journal;
  }
  const bool current = bytes.starts_with(kJournalHeader);
  const bool before = bytes.starts_with(kPreviousJournalHeader);
  if (!current && !before) {
    // Only a run stopped while it wrote the header leaves a part of it.
    if (kJournalHeader.starts_with(bytes)) return journal;
    const bool stem = bytes.size() >= kJournalHeader.size() && bytes.starts_with(kHeaderStem);
    const char number = stem ? bytes[kHeaderStem.size()] : '\0';
    journal.state = number > kJournalHeader.back() && number <= '9' ? Journal::State::Newer
                                                                    : Journal::State::Damaged;
    return journal;
  }
  journal.state = Journal::State::Sound;
  journal.version = current ? 3 : 2;
  std::size_t at = kJournalHeader.size();
  journal.validLength = at;

  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    const std::uint64_t length = left >= kRecordHead ? NumberAt(bytes, at + 1) : 0;
    const bool whole = left >= kRecordHead + kRecordCheck && length <= kLongestPayload &&
                       left - kRecordHead - kRecordCheck >= length;
    if (!whole && current && (left < kRecordHead || length <= kLongestPayload)) {
      // The file ends inside a record: a write the run did not finish.
      journal.cutShort = true;
      break;
    }
    const bool checked = whole && Crc32(bytes.substr(at, kRecordHead + length)) ==
                                      NumberAt(bytes, at + kRecordHead + length);
    if (!checked) {
      // A sudden end of power may leave the blocks past the last write unset.
      if (current && AllZero(bytes.substr(at))) {
        journal.cutShort = true;
      } else {
        journal.state = Journal::State::Damaged;
      }
      break;
    }
    const std::string_view payload = bytes.substr(at + kRecordHead, length);
    const bool taken =
        current ? Take(journal, bytes[at], payload) : TakePrevious(journal, bytes[at], payload);
    if (!taken) {
      journal.state = Journal::State::Damaged;
      break;
    }
    at += kRecordHead + length + kRecordCheck;
    journal.validLength = at;
    ++journal.records;
  }
  if (current && journal.records == 0 && journal.state == Journal::State::Sound) {
    // A run that never wrote its own record renamed nothing.
    journal.state = Journal::State::Empty;
  }

  // In the previous version only the last rename of a run that never reached
  // its end may not have happened: every earlier one was followed by the
  // next rename's record.
  if (before && !journal.finished && !journal.entries.empty() && !journal.entries.back().failed) {
    journal.entries.back().uncertain = true;
  }
  return journal;
}

}  // namespace tessaline::journal
