#pragma once

#include <string>
#include <string_view>

namespace tessaline::platform::posix {

// A folder of the XDG base directory rules: $variable when it holds an
// absolute path (a relative one is ignored, as the rules ask), otherwise
// `belowHome` under $HOME ("/.local/share" for $XDG_DATA_HOME). Empty when
// HOME is not an absolute path either: a folder relative to wherever the
// program happens to start is no one's home.
//
// Read by hand rather than through QStandardPaths: Qt 6.4 takes a relative
// value as it is, knows no state folder, and decodes the value as UTF-8, so
// a byte that is not would name another folder. The value stays its bytes.
std::string BaseFolder(const char* variable, std::string_view belowHome);

}  // namespace tessaline::platform::posix
