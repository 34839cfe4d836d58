#include "platform/posix/wildcard_match.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

#include "platform/narrow_code.h"

namespace tessaline::platform::posix {

namespace {

// Letter case is folded the same way whatever locale the process runs in, so
// a listing never depends on the user's language settings.
locale_t UnicodeLocale() {
  static const locale_t locale = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

char32_t Folded(char32_t code) {
  if (code < 0x80) {
    return code >= U'A' && code <= U'Z' ? code + (U'a' - U'A') : code;
  }
  const locale_t locale = UnicodeLocale();
  if (locale == static_cast<locale_t>(0)) return code;
  return static_cast<char32_t>(::towlower_l(static_cast<wint_t>(code), locale));
}

void AppendFolded(std::u32string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) out += Folded(NextNarrowCode(text, pos));
}

}  // namespace

WildcardPattern::WildcardPattern(std::string_view pattern)
    : m_everything(pattern == "*.*" || pattern == "*") {
  AppendFolded(m_folded, pattern);
}

bool WildcardPattern::Matches(std::string_view name) const {
  if (m_everything) return true;
  thread_local std::u32string folded;
  folded.clear();
  AppendFolded(folded, name);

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
