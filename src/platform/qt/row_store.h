#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tessaline::platform::qt {

// The texts of the list's rows, packed. A million paths held as separate
// strings cost a heap block each (about 110 bytes for a 60-byte path); here
// they cost their bytes plus a 16-byte entry, and growing never copies the
// text, so the peak stays close to what is held.
class RowStore {
 public:
  std::size_t Size() const { return m_rows.size(); }
  std::string_view At(std::size_t index) const;
  void Append(std::string_view text);
  void Set(std::size_t index, std::string_view text);
  void Swap(std::size_t a, std::size_t b);
  void Remove(std::size_t index);
  void Clear();

  // Bytes held for texts, live or not; for the benchmark.
  std::size_t CharBytes() const { return m_chunks.size() * kChunkSize; }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{1} << 20;

  struct Entry {
    std::uint32_t chunk;
    std::uint32_t offset;
    std::uint32_t length;
  };
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
  };

  Entry Store(std::string_view text);
  void CompactIfWasteful();

  std::vector<Chunk> m_chunks;
  std::vector<Entry> m_rows;
  std::size_t m_liveBytes = 0;
  std::size_t m_deadBytes = 0;
};

}  // namespace tessaline::platform::qt
