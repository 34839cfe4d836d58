#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::platform {

// Strings one after another in one buffer: the names of a folder, or every
// path of a run. A folder of a hundred thousand entries, or a run of a
// million files, costs no allocation per string.
class PackedStrings {
 public:
  void Clear() {
    m_bytes.clear();
    m_ends.clear();
  }
  // Room for `count` strings of `bytes` in all: filling it then never moves
  // the buffer, which for a million paths is a long moment's copying.
  void Reserve(std::size_t count, std::size_t bytes) {
    m_bytes.reserve(bytes);
    m_ends.reserve(count);
  }
  void Add(std::string_view text) {
    m_bytes += text;
    m_ends.push_back(m_bytes.size());
  }
  // One string made of two parts, such as a folder and a name in it.
  void Add(std::string_view first, std::string_view second) {
    m_bytes += first;
    Add(second);
  }
  std::size_t Count() const { return m_ends.size(); }
  // The bytes of all the strings together.
  std::size_t Bytes() const { return m_bytes.size(); }
  std::string_view At(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
  }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_ends;
};

}  // namespace tessaline::platform
