#pragma once

#include <string>
#include <string_view>

#include "platform/event_loop.h"

namespace tessaline::samples {

// The key of the stored sample list. It only keeps the list from being read
// at a glance; it protects nothing. Its value is a build setting
// (TESSALINE_SCRAMBLE_KEY, "marigold" unless configured otherwise), so that a
// build can change it without touching the code.
extern const std::string_view kScrambleKey;

// Keyed additive scramble over the text's UTF-8 bytes (codes 0 to 255): each
// code gets the next key code added, wrapping by 255. Every resulting code
// lies between 1 and 255 and is written as the character of that number
// (U+0001 to U+00FF) in UTF-8, so the result is valid UTF-8 whatever the
// input bytes were. Yields to the event loop once per code.
std::string ScrambleText(std::string_view text, std::string_view key,
                         platform::EventLoop& eventLoop);

// The inverse: reads the characters U+0000 to U+00FF of a UTF-8 text and
// gives the bytes they stand for. A code 0 in the original comes back as
// 255. Fails when the text holds anything else (a damaged stored value).
// Yields to the event loop once per character.
std::string UnscrambleText(std::string_view text, std::string_view key,
                           platform::EventLoop& eventLoop);

}  // namespace tessaline::samples
