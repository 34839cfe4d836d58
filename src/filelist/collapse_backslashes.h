#pragma once

#include <string>

namespace tessaline::filelist {

// Tidies a path built by joining a folder and a name: every pair of
// consecutive separators becomes one, in a single left-to-right pass (so a
// run of three leaves two). A leading run of separators becomes exactly one,
// since there is no network-path prefix to keep on this platform. The name
// stays from the platform whose separator was the backslash.
std::string CollapseBackslashes(const std::string& path);

}  // namespace tessaline::filelist
