#include "scan/name_order.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "platform/case_fold.h"
#include "platform/narrow_code.h"

namespace tessaline::scan {

namespace {

// Yield about this often while sorting: a comparison costs tens of
// nanoseconds, so the cheap yield's clock reading is hardly felt.
constexpr std::size_t kComparisonsPerYield = 1024;

std::u32string FoldedKey(std::string_view name) {
  std::u32string key;
  key.reserve(name.size());
  platform::AppendCaseFolded(key, name);
  return key;
}

bool IsAscii(std::string_view name) { return platform::AsciiStartLength(name) == name.size(); }

// Eight bytes from `bytes`, zeros past its end, as a number that orders as
// the bytes do.
std::uint64_t HeadOf(std::string_view bytes) {
  std::uint64_t word = 0;
  std::memcpy(&word, bytes.data(), std::min<std::size_t>(bytes.size(), 8));
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

template <class Less>
std::vector<std::size_t> SortedPositions(std::size_t count, platform::EventLoop* eventLoop,
                                         Less&& less) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::size_t comparisons = 0;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (eventLoop && ++comparisons % kComparisonsPerYield == 0) eventLoop->Yield();
    return less(a, b);
  });
  return order;
}

template <class Names>
std::vector<std::size_t> Order(const Names& names, platform::EventLoop* eventLoop) {
  const auto name = [&](std::size_t i) { return std::string_view(names[i]); };
  // Folders of plain ASCII names are by far the most common and the largest.
  // For them, each folded key is the name with A-Z lowered, kept in one
  // buffer; compared byte by byte they order exactly as the wide keys below.
  if (std::all_of(names.begin(), names.end(), [](const auto& n) { return IsAscii(n); })) {
    std::vector<std::size_t> starts(names.size() + 1, 0);
    for (std::size_t i = 0; i < names.size(); ++i) starts[i + 1] = starts[i] + name(i).size();
    std::string folded;
    folded.reserve(starts.back());
    for (std::size_t i = 0; i < names.size(); ++i) {
      for (const char c : name(i)) {
        folded += static_cast<char>(platform::FoldedCase(static_cast<unsigned char>(c)));
      }
      if (eventLoop) eventLoop->Yield();
    }
    const auto key = [&](std::size_t i) {
      return std::string_view(folded).substr(starts[i], starts[i + 1] - starts[i]);
    };
    // The names of one folder often share a long start ("IMG_", "report-");
    // eight bytes of each key from where they first differ, as one number,
    // settle most comparisons without reading the keys.
    std::size_t shared = names.empty() ? 0 : key(0).size();
    for (std::size_t i = 1; i < names.size() && shared > 0; ++i) {
      const std::string_view first = key(0);
      const std::string_view other = key(i);
      const std::size_t limit = std::min(shared, other.size());
      std::size_t same = 0;
      while (same + 8 <= limit && HeadOf(first.substr(same)) == HeadOf(other.substr(same))) {
        same += 8;
      }
      while (same < limit && first[same] == other[same]) ++same;
      shared = same;
    }
    // Each position beside its head, so that a comparison reads the two it
    // compares and nothing else.
    struct Headed {
      std::uint64_t head;
      std::size_t position;
    };
    std::vector<Headed> headed(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      headed[i] = {HeadOf(key(i).substr(std::min(shared, key(i).size()))), i};
    }
    std::size_t comparisons = 0;
    std::sort(headed.begin(), headed.end(), [&](const Headed& a, const Headed& b) {
      if (eventLoop && ++comparisons % kComparisonsPerYield == 0) eventLoop->Yield();
      if (a.head != b.head) return a.head < b.head;
      const int byKey = key(a.position).compare(key(b.position));
      return byKey != 0 ? byKey < 0 : name(a.position) < name(b.position);
    });
    std::vector<std::size_t> order(names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = headed[i].position;
    return order;
  }
  std::vector<std::u32string> keys;
  keys.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    keys.push_back(FoldedKey(name(i)));
    if (eventLoop) eventLoop->Yield();
  }
  return SortedPositions(names.size(), eventLoop, [&](std::size_t a, std::size_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return name(a) < name(b);
  });
}

}  // namespace

std::vector<std::size_t> NameOrder(const std::vector<std::string>& names,
                                   platform::EventLoop* eventLoop) {
  return Order(names, eventLoop);
}

std::vector<std::size_t> NameOrder(const std::vector<std::string_view>& names,
                                   platform::EventLoop* eventLoop) {
  return Order(names, eventLoop);
}

void SortByName(std::vector<std::string>& names, platform::EventLoop* eventLoop) {
  const std::vector<std::size_t> order = NameOrder(names, eventLoop);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace tessaline::scan
