#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace tessaline::platform {

// Names on this platform are bytes meant as UTF-8. The code of a character is
// its Unicode code point. A byte that is not part of a well-formed UTF-8
// sequence is a character the name cannot represent, and counts as "?" (63),
// the way a character outside the code page arrived on the platform whose
// names were narrow text.
inline constexpr char32_t kUnrepresentableCode = U'?';

// The code of the character that starts at `pos`, and moves `pos` past it.
// An ill-formed byte (a stray continuation byte, a truncated or overlong
// sequence, an encoded surrogate, anything above U+10FFFF) gives 63 and moves
// one byte, so each of its bytes counts on its own.
inline char32_t NextNarrowCode(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  if (length == 0 || pos + length > text.size()) {
    ++pos;
    return kUnrepresentableCode;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    const unsigned char min = i == 1 ? low : 0x80;
    const unsigned char max = i == 1 ? high : 0xBF;
    if (next < min || next > max) {
      ++pos;
      return kUnrepresentableCode;
    }
    code = (code << 6) | (next & 0x3F);
  }
  pos += length;
  return code;
}

// The code of the character that starts at `pos`, as NextNarrowCode reads
// it, or nothing where the byte there starts no well-formed character (a
// "?" itself is one); `pos` moves on as NextNarrowCode moves it.
inline std::optional<char32_t> NextWellFormedCode(std::string_view text, std::size_t& pos) {
  const std::size_t start = pos;
  const char32_t code = NextNarrowCode(text, pos);
  if (code == kUnrepresentableCode && text[start] != '?') return std::nullopt;
  return code;
}

// How many bytes at the start of `text` are plain ASCII. Most names are
// ASCII throughout, so the bytes are taken eight at a time.
inline std::size_t AsciiStartLength(std::string_view text) {
  std::size_t pos = 0;
  for (; pos + 8 <= text.size(); pos += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + pos, 8);
    if ((word & 0x8080808080808080ull) != 0) break;
  }
  while (pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) ++pos;
  return pos;
}

// Whether `text` is well-formed UTF-8, so that it can be given back exactly.
// A name that is not could only be shown with "?" for its stray bytes, and
// that would name another file, or none.
inline bool IsWellFormed(std::string_view text) {
  std::size_t pos = AsciiStartLength(text);
  while (pos < text.size()) {
    if (!NextWellFormedCode(text, pos)) return false;
  }
  return true;
}

}  // namespace tessaline::platform
