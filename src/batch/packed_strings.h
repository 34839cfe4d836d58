#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::batch {

// Strings one after another in one buffer: the names of a folder, or every
// path of a run. A folder of a hundred thousand entries, or a run of a
// million files, costs no allocation per string.
class PackedStrings {
 public:
  void Clear() {
    m_bytes.clear();
    m_ends.clear();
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
  std::string_view At(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_bytes).substr(begin, m_ends[i] - begin);
  }

 private:
  std::string m_bytes;
  std::vector<std::size_t> m_ends;
};

}  // namespace tessaline::batch
