#include "journal/journal_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tessaline::journal {

namespace {

constexpr std::size_t kRecordHead = 5;  // kind and payload length
constexpr std::size_t kRecordCheck = 4;
// No path is this long; a length beyond it is damage, not a record.
constexpr std::uint32_t kLongestPayload = 1u << 20;

// Eight tables, so that the check takes eight bytes a step: a rename's
// record is written before every rename of a run, and byte by byte the check
// was a noticeable part of the journal's cost.
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables MakeCrcTables() {
  CrcTables tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (std::size_t t = 1; t < 8; ++t) {
    for (std::size_t i = 0; i < 256; ++i) {
      const std::uint32_t previous = tables[t - 1][i];
      tables[t][i] = (previous >> 8) ^ tables[0][previous & 0xFF];
    }
  }
  return tables;
}

constexpr CrcTables kCrcTables = MakeCrcTables();

// Writers into a record being filled: each puts its bytes at `at` and
// answers where the next ones go.
char* PutNumber(char* at, std::uint32_t value) {
  at[0] = static_cast<char>(value & 0xFF);
  at[1] = static_cast<char>((value >> 8) & 0xFF);
  at[2] = static_cast<char>((value >> 16) & 0xFF);
  at[3] = static_cast<char>((value >> 24) & 0xFF);
  return at + 4;
}

char* PutBytes(char* at, std::string_view bytes) {
  if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
  return at + bytes.size();
}

std::uint32_t NumberAt(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// Writes the record around a payload of `payloadLength` bytes that `fill`
// puts at the place it is given. The record is sized once and filled in
// place: a run writes one before every rename.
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

}  // namespace

std::uint32_t Crc32(std::string_view bytes) {
  const auto byteAt = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  std::uint32_t crc = 0xFFFFFFFFu;
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    const std::uint32_t low =
        crc ^ (byteAt(i) | byteAt(i + 1) << 8 | byteAt(i + 2) << 16 | byteAt(i + 3) << 24);
    const std::uint32_t high =
        byteAt(i + 4) | byteAt(i + 5) << 8 | byteAt(i + 6) << 16 | byteAt(i + 7) << 24;
    crc = kCrcTables[7][low & 0xFF] ^ kCrcTables[6][(low >> 8) & 0xFF] ^
          kCrcTables[5][(low >> 16) & 0xFF] ^ kCrcTables[4][low >> 24] ^
          kCrcTables[3][high & 0xFF] ^ kCrcTables[2][(high >> 8) & 0xFF] ^
          kCrcTables[1][(high >> 16) & 0xFF] ^ kCrcTables[0][high >> 24];
  }
  for (; i < bytes.size(); ++i) crc = kCrcTables[0][(crc ^ byteAt(i)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void AppendRename(std::string& out, std::string_view oldPath, std::string_view newPath) {
  AppendRecord(out, RecordKind::Rename, 4 + oldPath.size() + newPath.size(), [&](char* at) {
    PutBytes(PutBytes(PutNumber(at, static_cast<std::uint32_t>(oldPath.size())), oldPath), newPath);
  });
}

namespace {

// How many leading bytes the two have in common, sixteen or eight bytes a
// step: paths of one folder share most of their length.
std::size_t Shared(std::string_view a, std::string_view b) {
  const std::size_t limit = std::min(a.size(), b.size());
  std::size_t n = 0;
#ifdef __SSE2__
  for (; n + 16 <= limit; n += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a.data() + n));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.data() + n));
    const auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    if (same != 0xFFFFu) return n + static_cast<std::size_t>(std::countr_one(same));
  }
#endif
  for (; n + 8 <= limit; n += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a.data() + n, 8);
    std::memcpy(&y, b.data() + n, 8);
    if (x == y) continue;
    const int firstDifferentBit = std::endian::native == std::endian::little
                                      ? std::countr_zero(x ^ y)
                                      : std::countl_zero(x ^ y);
    return n + static_cast<std::size_t>(firstDifferentBit / 8);
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

}  // namespace

void AppendRenameAfter(std::string& out, std::string_view previousOldPath, std::string_view oldPath,
                       std::string_view newPath) {
  const std::size_t keepOld = Shared(previousOldPath, oldPath);
  const std::size_t keepNew = Shared(oldPath, newPath);
  const std::string_view restOld = oldPath.substr(keepOld);
  const std::string_view restNew = newPath.substr(keepNew);
  AppendRecord(out, RecordKind::RenameAfter, 12 + restOld.size() + restNew.size(), [&](char* at) {
    at = PutNumber(at, static_cast<std::uint32_t>(keepOld));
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

Journal ReadJournal(std::string_view bytes) {
  Journal journal;
  if (!bytes.starts_with(kJournalHeader)) return journal;
  journal.validHeader = true;
  std::size_t at = kJournalHeader.size();
  journal.validLength = at;

  for (;;) {
    if (bytes.size() - at < kRecordHead + kRecordCheck) break;
    const auto kind = static_cast<RecordKind>(bytes[at]);
    const std::uint32_t length = NumberAt(bytes, at + 1);
    if (length > kLongestPayload || bytes.size() - at - kRecordHead - kRecordCheck < length) break;
    const std::string_view record = bytes.substr(at, kRecordHead + length);
    if (Crc32(record) != NumberAt(bytes, at + kRecordHead + length)) break;
    const std::string_view payload = record.substr(kRecordHead);

    // Whatever would not make sense here is damage too, and ends the journal.
    bool sound = !journal.undone && (!journal.finished || kind == RecordKind::Undone);
    switch (kind) {
      case RecordKind::Rename:
        if (!sound || length < 4 || NumberAt(payload, 0) > length - 4) {
          sound = false;
          break;
        }
        journal.entries.push_back({std::string(payload.substr(4, NumberAt(payload, 0))),
                                   std::string(payload.substr(4 + NumberAt(payload, 0))),
                                   {},
                                   false,
                                   false});
        break;
      case RecordKind::RenameAfter: {
        sound = sound && !journal.entries.empty() && length >= 12;
        if (!sound) break;
        const std::string& previous = journal.entries.back().oldPath;
        const std::uint32_t keepOld = NumberAt(payload, 0);
        const std::uint32_t restOld = NumberAt(payload, 4);
        if (keepOld > previous.size() || restOld > length - 12) {
          sound = false;
          break;
        }
        std::string oldPath = previous.substr(0, keepOld);
        oldPath += payload.substr(8, restOld);
        const std::uint32_t keepNew = NumberAt(payload, 8 + restOld);
        if (keepNew > oldPath.size()) {
          sound = false;
          break;
        }
        std::string newPath = oldPath.substr(0, keepNew);
        newPath += payload.substr(12 + restOld);
        journal.entries.push_back({std::move(oldPath), std::move(newPath), {}, false, false});
        break;
      }
      case RecordKind::Temporary:
        sound = sound && !journal.entries.empty() && !journal.entries.back().failed && length > 0;
        if (sound) journal.entries.back().temporaryPath = std::string(payload);
        break;
      case RecordKind::Failed:
        sound = sound && length == 0 && !journal.entries.empty() && !journal.entries.back().failed;
        if (sound) journal.entries.back().failed = true;
        break;
      case RecordKind::End:
        sound = sound && length == 0;
        if (sound) journal.finished = true;
        break;
      case RecordKind::Undone:
        sound = sound && length == 0;
        if (sound) journal.undone = true;
        break;
      default:
        sound = false;
    }
    if (!sound) break;
    at += kRecordHead + length + kRecordCheck;
    journal.validLength = at;
  }

  // Only the last rename of a run that never reached its end may not have
  // happened: every earlier one was followed by the next rename's record.
  if (!journal.finished && !journal.entries.empty() && !journal.entries.back().failed) {
    journal.entries.back().uncertain = true;
  }
  return journal;
}

}  // namespace tessaline::journal
