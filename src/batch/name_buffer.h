#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::batch {

// The names of one folder in one buffer, so that a folder of a hundred
// thousand entries costs no allocation per name.
class NameBuffer {
 public:
  void Clear() {
    m_bytes.clear();
    m_ends.clear();
  }
  void Add(std::string_view name) {
    m_bytes += name;
    m_ends.push_back(m_bytes.size());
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
