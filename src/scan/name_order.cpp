#include "scan/name_order.h"

#include <algorithm>
#include <cwctype>
#include <numeric>

#include "platform/narrow_code.h"

namespace tessaline::scan {

namespace {

// Yield about this often while sorting: a comparison costs tens of
// nanoseconds, so the cheap yield's clock reading is hardly felt.
constexpr std::size_t kComparisonsPerYield = 1024;

std::u32string FoldedKey(const std::string& name) {
  std::u32string key;
  key.reserve(name.size());
  std::size_t pos = 0;
  while (pos < name.size()) {
    const char32_t code = platform::NextNarrowCode(name, pos);
    if (code < 0x80) {
      key += code >= U'A' && code <= U'Z' ? code + (U'a' - U'A') : code;
    } else {
      key += static_cast<char32_t>(std::towlower(static_cast<std::wint_t>(code)));
    }
  }
  return key;
}

}  // namespace

std::vector<std::size_t> NameOrder(const std::vector<std::string>& names,
                                   platform::EventLoop* eventLoop) {
  std::vector<std::u32string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) {
    keys.push_back(FoldedKey(name));
    if (eventLoop) eventLoop->Yield();
  }
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::size_t comparisons = 0;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (eventLoop && ++comparisons % kComparisonsPerYield == 0) eventLoop->Yield();
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    return names[a] < names[b];
  });
  return order;
}

void SortByName(std::vector<std::string>& names, platform::EventLoop* eventLoop) {
  const std::vector<std::size_t> order = NameOrder(names, eventLoop);
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (std::size_t i : order) sorted.push_back(std::move(names[i]));
  names = std::move(sorted);
}

}  // namespace tessaline::scan
