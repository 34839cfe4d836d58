#include "journal/journal_format.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tessaline::journal {

namespace {

constexpr std::size_t kRecordHead = 5;  // kind and payload length
constexpr std::size_t kRecordCheck = 4;
constexpr std::size_t kIdentity = 24;
// No path is this long; a length beyond it is damage, not a record.
constexpr std::uint32_t kLongestPayload = 1u << 20;

// Writers into a record being filled: each puts its bytes at `at` and
// answers where the next ones go.
char* PutNumber(char* at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  return at + bytes;
}
char* PutNumber(char* at, std::uint32_t value) { return PutNumber(at, value, 4); }

char* PutIdentity(char* at, platform::FileIdentity file) {
  return PutNumber(PutNumber(PutNumber(at, file.device, 8), file.inode, 8), file.birth, 8);
}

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

platform::FileIdentity IdentityAt(std::string_view payload) {
  return {NumberAt(payload, 0, 8), NumberAt(payload, 8, 8), NumberAt(payload, 16, 8)};
}

// Writes the record around a payload of `payloadLength` bytes that `fill`
// puts at the place it is given, sized once and filled in place.
template <class Fill>
void AppendRecord(std::string& out, RecordKind kind, std::size_t payloadLength, Fill&& fill) {
  const std::size_t start = out.size();
  out.resize(start + kRecordHead + payloadLength + kRecordCheck);
  char* const record = out.data() + start;
  record[0] = static_cast<char>(kind);
  fill(PutNumber(record + 1, static_cast<std::uint32_t>(payloadLength)));
  PutNumber(record + kRecordHead + payloadLength,
            Crc32(std::string_view(record, kRecordHead + payloadLength)));
}

std::size_t Shared(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first -
                                  a.begin());
}

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

void AppendRename(std::string& out, platform::FileIdentity file, std::string_view oldPath,
                  std::string_view newPath) {
  AppendRecord(out, RecordKind::Rename, kIdentity + 4 + oldPath.size() + newPath.size(),
               [&](char* at) {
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
  AppendRecord(out, RecordKind::RenameAfter, kIdentity + 12 + restOld.size() + restNew.size(),
               [&](char* at) {
                 at = PutNumber(PutIdentity(at, file), static_cast<std::uint32_t>(keepOld));
                 at = PutBytes(PutNumber(at, static_cast<std::uint32_t>(restOld.size())), restOld);
                 PutBytes(PutNumber(at, static_cast<std::uint32_t>(keepNew)), restNew);
               });
}

void AppendTemporary(std::string& out, std::string_view temporaryPath) {
  AppendRecord(out, RecordKind::Temporary, temporaryPath.size(),
               [&](char* at) { PutBytes(at, temporaryPath); });
}

void AppendMark(std::string& out, RecordKind kind) {
  AppendRecord(out, kind, 0, [](char*) {});
}

namespace {

// Reads one record's payload into the journal; false when the record makes
// no sense where it stands.
bool Take(Journal& journal, RecordKind kind, std::string_view payload) {
  const std::size_t length = payload.size();
  if (journal.undone || (journal.finished && kind != RecordKind::Undone)) return false;
  switch (kind) {
    case RecordKind::Rename: {
      if (length < kIdentity + 4) return false;
      const std::uint64_t oldLength = NumberAt(payload, kIdentity);
      if (oldLength > length - kIdentity - 4) return false;
      journal.entries.push_back({IdentityAt(payload),
                                 std::string(payload.substr(kIdentity + 4, oldLength)),
                                 std::string(payload.substr(kIdentity + 4 + oldLength)),
                                 {},
                                 false,
                                 false});
      return true;
    }
    case RecordKind::RenameAfter: {
      if (journal.entries.empty() || length < kIdentity + 12) return false;
      const std::string& previous = journal.entries.back().oldPath;
      const std::uint64_t keepOld = NumberAt(payload, kIdentity);
      const std::uint64_t restOld = NumberAt(payload, kIdentity + 4);
      if (keepOld > previous.size() || restOld > length - kIdentity - 12) return false;
      std::string oldPath = previous.substr(0, keepOld);
      oldPath += payload.substr(kIdentity + 8, restOld);
      const std::uint64_t keepNew = NumberAt(payload, kIdentity + 8 + restOld);
      if (keepNew > oldPath.size()) return false;
      std::string newPath = oldPath.substr(0, keepNew);
      newPath += payload.substr(kIdentity + 12 + restOld);
      journal.entries.push_back(
          {IdentityAt(payload), std::move(oldPath), std::move(newPath), {}, false, false});
      return true;
    }
    case RecordKind::Temporary:
      if (journal.entries.empty() || journal.entries.back().failed || length == 0) return false;
      journal.entries.back().temporaryPath = std::string(payload);
      return true;
    case RecordKind::Failed:
      if (length != 0 || journal.entries.empty() || journal.entries.back().failed) return false;
      journal.entries.back().failed = true;
      return true;
    case RecordKind::End:
      journal.finished = length == 0;
      return journal.finished;
    case RecordKind::Undone:
      journal.undone = length == 0;
      return journal.undone;
  }
  return false;
}

}  // namespace

Journal ReadJournal(std::string_view bytes) {
  Journal journal;
  if (bytes.empty()) return journal;
  if (bytes.starts_with(kFormerJournalHeader)) {
    journal.state = Journal::State::Former;
    return journal;
  }
  if (!bytes.starts_with(kJournalHeader)) {
    // Only a run stopped while it wrote the header leaves a part of it.
    journal.state =
        kJournalHeader.starts_with(bytes) ? Journal::State::Empty : Journal::State::Damaged;
    return journal;
  }
  journal.state = Journal::State::Sound;
  std::size_t at = kJournalHeader.size();
  journal.validLength = at;

  while (at < bytes.size()) {
    const std::size_t left = bytes.size() - at;
    const std::uint64_t length = left >= kRecordHead ? NumberAt(bytes, at + 1) : 0;
    const bool whole = left >= kRecordHead + kRecordCheck && length <= kLongestPayload &&
                       left - kRecordHead - kRecordCheck >= length;
    const bool checked = whole && Crc32(bytes.substr(at, kRecordHead + length)) ==
                                      NumberAt(bytes, at + kRecordHead + length);
    if (!checked) {
      journal.state = Journal::State::Damaged;
      break;
    }
    if (!Take(journal, static_cast<RecordKind>(bytes[at]),
              bytes.substr(at + kRecordHead, length))) {
      journal.state = Journal::State::Damaged;
      break;
    }
    at += kRecordHead + length + kRecordCheck;
    journal.validLength = at;
    ++journal.records;
  }

  // Only the last rename of a run that never reached its end may not have
  // happened: every earlier one was followed by the next rename's record.
  if (!journal.finished && !journal.entries.empty() && !journal.entries.back().failed) {
    journal.entries.back().uncertain = true;
  }
  return journal;
}

}  // namespace tessaline::journal
