#include "platform/posix/wildcard_match.h"

#include "platform/case_fold.h"

namespace tessaline::platform::posix {

WildcardPattern::WildcardPattern(std::string_view pattern)
    : m_everything(pattern == "*.*" || pattern == "*") {
  AppendCaseFolded(m_folded, pattern);
}

bool WildcardPattern::Matches(std::string_view name) const {
  if (m_everything) return true;
  thread_local std::u32string folded;
  folded.clear();
  AppendCaseFolded(folded, name);

  // Greedy match that, on a mismatch, lets the last "*" swallow one more
  // character; enough for patterns made of "*", "?" and plain characters.
  const std::u32string& p = m_folded;
  std::size_t pi = 0;
  std::size_t ni = 0;
  std::size_t star = std::u32string::npos;
  std::size_t resume = 0;
  while (ni < folded.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == folded[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  return WildcardPattern(pattern).Matches(name);
}

}  // namespace tessaline::platform::posix
