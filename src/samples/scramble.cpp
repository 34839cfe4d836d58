/*
 * Turns the sample list into text that cannot be read at a glance, and back again. ScrambleText
 * adds cycling key codes to each byte and writes each sum as one or two UTF-8 bytes.
 * UnscrambleText decodes those characters with ReadCode and subtracts the same cycle. Each call
 * starts a fresh KeyCodes at the key's first code, so the two sides line up only when given the
 * same key.
 */
#include "samples/scramble.h"

#include <cstddef>

#include "platform/failure.h"

#ifndef TESSALINE_SCRAMBLE_KEY
#error "TESSALINE_SCRAMBLE_KEY comes from the build settings"
#endif

namespace tessaline::samples {

const std::string_view kScrambleKey = TESSALINE_SCRAMBLE_KEY;

namespace {

constexpr char kDamagedText[] = "The stored list of sample files is damaged";

// Sums wrap by 255, not 256, so a result never lands on 0: 200 plus a key code of 100 is 300,
// stored as 45, and 45 - 100 + 255 gives 200 back.
constexpr int kWrap = 255;

static_assert(std::string_view(TESSALINE_SCRAMBLE_KEY).size() > 0, "the scramble key is empty");

// Walks the key in step with the text, starting over after its last code.
class KeyCodes {
 public:
  explicit KeyCodes(std::string_view key) : m_key(key) {
    // The static_assert covers only the build key; this check covers any other key passed in,
    // since Next indexes into it.
    if (m_key.empty()) throw platform::Failure(platform::kErrOther, "The scramble key is empty");
  }
  int Next() {
    const int code = static_cast<unsigned char>(m_key[m_position]);
    if (++m_position == m_key.size()) m_position = 0;
    return code;
  }

 private:
  std::string_view m_key;
  std::size_t m_position = 0;
};

void AppendCodeAsUtf8(std::string& out, int code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else {
    // Codes 128 to 255 shift down to 2 or 3, so the lead byte is always C2 or C3, the only leads
    // ReadCode accepts; 200, for example, becomes C3 88.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The code of the character at `i` (U+0000 to U+00FF only); moves `i` past it.
int ReadCode(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  // U+0080 to U+00FF are exactly the two-byte forms led by C2 and C3.
  if ((lead == 0xC2 || lead == 0xC3) && i + 1 < text.size()) {
    const auto trail = static_cast<unsigned char>(text[i + 1]);
    if ((trail & 0xC0) == 0x80) {
      i += 2;
      return ((lead & 0x1F) << 6) | (trail & 0x3F);
    }
  }
  throw platform::Failure(platform::kErrOther, kDamagedText);
}

}  // namespace

std::string ScrambleText(std::string_view text, std::string_view key,
                         platform::EventLoop& eventLoop) {
  KeyCodes keyCodes(key);
  std::string result;
  result.reserve(text.size() * 2);
  for (const char character : text) {
    eventLoop.Yield();
    const int c = static_cast<unsigned char>(character);
    int v = c + keyCodes.Next();
    if (v > kWrap) v -= kWrap;
    AppendCodeAsUtf8(result, v);
  }
  return result;
}

std::string UnscrambleText(std::string_view text, std::string_view key,
                           platform::EventLoop& eventLoop) {
  KeyCodes keyCodes(key);
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    eventLoop.Yield();
    const int c = ReadCode(text, i);
    int v = c - keyCodes.Next();
    if (v < 1) v += kWrap;
    result += static_cast<char>(v);
  }
  return result;
}

}  // namespace tessaline::samples
