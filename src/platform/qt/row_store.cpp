#include "platform/qt/row_store.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tessaline::platform::qt {

std::string_view RowStore::At(std::size_t index) const {
  const Entry& entry = m_rows[index];
  return {m_chunks[entry.chunk].bytes.get() + entry.offset, entry.length};
}

RowStore::Entry RowStore::Store(std::string_view text) {
  if (m_chunks.empty() || m_chunks.back().capacity - m_chunks.back().used < text.size()) {
    Chunk chunk;
    chunk.capacity = std::max(kChunkSize, text.size());
    chunk.bytes = std::make_unique_for_overwrite<char[]>(chunk.capacity);
    m_chunks.push_back(std::move(chunk));
  }
  Chunk& chunk = m_chunks.back();
  if (!text.empty()) std::memcpy(chunk.bytes.get() + chunk.used, text.data(), text.size());
  const Entry entry{static_cast<std::uint32_t>(m_chunks.size() - 1),
                    static_cast<std::uint32_t>(chunk.used),
                    static_cast<std::uint32_t>(text.size())};
  chunk.used += text.size();
  m_liveBytes += text.size();
  return entry;
}

void RowStore::Append(std::string_view text) { m_rows.push_back(Store(text)); }

void RowStore::Set(std::size_t index, std::string_view text) {
  const std::size_t oldLength = m_rows[index].length;
  m_rows[index] = Store(text);
  m_liveBytes -= oldLength;
  m_deadBytes += oldLength;
  CompactIfWasteful();
}

void RowStore::Swap(std::size_t a, std::size_t b) { std::swap(m_rows[a], m_rows[b]); }

void RowStore::Remove(std::size_t index) {
  m_liveBytes -= m_rows[index].length;
  m_deadBytes += m_rows[index].length;
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(index));
  CompactIfWasteful();
}

void RowStore::Clear() {
  m_rows.clear();
  m_rows.shrink_to_fit();
  m_chunks.clear();
  m_liveBytes = 0;
  m_deadBytes = 0;
}

// Texts replaced or removed leave their bytes behind; once they outweigh the
// live ones (and are worth the trouble) the live texts are packed afresh.
void RowStore::CompactIfWasteful() {
  if (m_deadBytes < kChunkSize || m_deadBytes < m_liveBytes) return;
  RowStore packed;
  packed.m_rows.reserve(m_rows.size());
  for (std::size_t i = 0; i < m_rows.size(); ++i) packed.Append(At(i));
  *this = std::move(packed);
}

}  // namespace tessaline::platform::qt
