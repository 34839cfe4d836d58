#pragma once

#include <string>
#include <string_view>

namespace tessaline::console {

// A name as a terminal can show it: unchanged when every character is
// printable UTF-8, otherwise in the shell's $'...' quoting, which a user can
// paste back into a command and which names every byte exactly.
std::string Printable(std::string_view name);

}  // namespace tessaline::console
