#include "console/shell_quote.h"

#include <optional>

#include "platform/narrow_code.h"

namespace tessaline::console {

namespace {

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Whether the character at `pos` is well-formed and no control character;
// `next` is where the following character begins.
bool PrintableAt(std::string_view name, std::size_t pos, std::size_t& next) {
  next = pos;
  const std::optional<char32_t> code = platform::NextWellFormedCode(name, next);
  return code && !IsControl(*code);
}

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static const char kHex[] = "0123456789abcdef";
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\a':
      out += "\\a";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\v':
      out += "\\v";
      return;
    case 0x1B:
      out += "\\E";
      return;
    default:
      // Always two digits: bash reads at most two after \x, so a hex digit
      // that follows is taken as itself.
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
  }
}

}  // namespace

std::string Printable(std::string_view name) {
  std::size_t next = 0;
  bool plain = true;
  for (std::size_t pos = 0; pos < name.size() && plain; pos = next) {
    plain = PrintableAt(name, pos, next);
  }
  if (plain) return std::string(name);

  std::string out = "$'";
  for (std::size_t pos = 0; pos < name.size(); pos = next) {
    if (!PrintableAt(name, pos, next)) {
      next = pos + 1;
      AppendEscapedByte(out, static_cast<unsigned char>(name[pos]));
    } else if (name[pos] == '\'' || name[pos] == '\\') {
      out += '\\';
      out += name[pos];
    } else {
      out.append(name, pos, next - pos);
    }
  }
  out += '\'';
  return out;
}

}  // namespace tessaline::console
