#pragma once

#include <string_view>

namespace tessaline::app {

class Form1;

// The skin file beside the program.
inline constexpr std::string_view kSkinFile = "/x/o.cjs";

// When the skin file is there (a regular file, links followed), the window
// takes the desktop's button-face colour and wears the skin. Has no trap of
// its own: a failure passes to start-up, which reports it; colours already
// switched stay switched.
void ApplyVisualTheme(Form1& form);

}  // namespace tessaline::app
