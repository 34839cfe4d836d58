#pragma once

#include <string>
#include <string_view>

namespace tessaline::platform::posix {

// A wildcard pattern as the platform's listing reads it: "*" matches any run
// of characters, "?" exactly one, every other character itself with letters
// matched regardless of case, and "*.*" matches every name, with or without a
// dot. Nothing else is special: "[", "]" and "\" are plain characters, since
// the patterns are built from what a user typed as an extension. Characters
// are Unicode code points; an ill-formed byte counts as "?".
class WildcardPattern {
 public:
  explicit WildcardPattern(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  std::u32string m_folded;
  bool m_everything = false;
};

bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace tessaline::platform::posix
