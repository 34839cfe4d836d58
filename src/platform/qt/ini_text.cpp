#include "platform/qt/ini_text.h"

#include <QStringView>
#include <array>
#include <utility>
#include <vector>

namespace tessaline::platform::qt {

namespace {

enum : unsigned char { kBlank = 1, kSpecial = 2 };

constexpr std::array<unsigned char, 256> MakeTraits() {
  std::array<unsigned char, 256> traits{};
  traits['\t'] = kBlank;
  traits[' '] = kBlank;
  traits['\n'] = kBlank | kSpecial;
  traits['\r'] = kBlank | kSpecial;
  traits['"'] = kSpecial;
  traits[';'] = kSpecial;
  traits['='] = kSpecial;
  traits['\\'] = kSpecial;
  return traits;
}
constexpr std::array<unsigned char, 256> kTraits = MakeTraits();

unsigned char Traits(char c) { return kTraits[static_cast<unsigned char>(c)]; }

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// One line as QSettings reads it. It may run over several lines of the file
// (a quoted part or a backslash carries it over a line break); blank lines and
// comment lines before it are skipped.
struct Line {
  qsizetype start = 0;    // its first byte, past blanks
  qsizetype end = 0;      // its line break, a ';' that starts a comment, or the end of the text
  qsizetype equals = -1;  // its first '=' outside quotes
  // It runs to the end of the text inside quotes or after a backslash that
  // carries it on: any text added after it would be read as part of it.
  bool open = false;
};

// The next line from `pos` on, moving `pos` to its end; false when only
// blanks and comments are left.
bool NextLine(QByteArrayView text, qsizetype& pos, Line& line) {
  const qsizetype size = text.size();
  qsizetype start = pos;
  while (start < size && (Traits(text[start]) & kBlank)) ++start;
  bool quoted = false;
  bool carried = false;
  line.equals = -1;
  qsizetype i = start;
  while (i < size) {
    const char c = text[i++];
    carried = false;
    if (!(Traits(c) & kSpecial)) continue;
    if (c == '=') {
      if (!quoted && line.equals < 0) line.equals = i - 1;
    } else if (IsLineBreak(c)) {
      if (!quoted) {
        --i;
        break;
      }
    } else if (c == '\\') {
      carried = true;
      if (i < size) {
        const char escaped = text[i++];
        carried = IsLineBreak(escaped);
        // "\r\n" and "\n\r" are one line break.
        if (i < size && IsLineBreak(escaped) && IsLineBreak(text[i]) && text[i] != escaped) ++i;
      }
    } else if (c == '"') {
      quoted = !quoted;
    } else if (i == start + 1) {
      // A ';' that opens a line makes all of it a comment.
      while (i < size && !IsLineBreak(text[i])) ++i;
      while (i < size && (Traits(text[i]) & kBlank)) ++i;
      start = i;
    } else if (!quoted) {
      --i;
      break;
    }
  }
  pos = i;
  line.start = start;
  line.end = i;
  line.open = i == size && (quoted || carried);
  return i > start;
}

// Where the file line that holds a line begins, blanks before it included.
qsizetype FileLineStart(QByteArrayView text, qsizetype start) {
  while (start > 0 && (text[start - 1] == ' ' || text[start - 1] == '\t')) --start;
  return start;
}

// Just past the line break that ends a line, with any comment after it.
qsizetype FileLineEnd(QByteArrayView text, qsizetype end) {
  const qsizetype size = text.size();
  while (end < size && !IsLineBreak(text[end])) ++end;
  if (end == size) return end;
  return end + (text[end] == '\r' && end + 1 < size && text[end + 1] == '\n' ? 2 : 1);
}

// A key or a section name as QSettings writes it: '/' as '\', and every
// character but ASCII letters, digits, '_', '-' and '.' as %XX or %UXXXX.
void AppendEscapedKey(const QString& key, QByteArray& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const QChar qc : key) {
    const char16_t c = qc.unicode();
    if (c == u'/') {
      out += '\\';
    } else if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
               c == u'_' || c == u'-' || c == u'.') {
      out += static_cast<char>(c);
    } else if (c <= 0xFF) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += "%U";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    }
  }
}

// The name a key or section of the file stands for, as QSettings reads it:
// '\' is '/', %XX and %UXXXX are the character they code, anything else is
// itself (a '%' that codes nothing too).
QString UnescapedKey(QByteArrayView escaped) {
  const QString decoded = QString::fromUtf8(escaped);
  QString key;
  key.reserve(decoded.size());
  qsizetype i = 0;
  while (i < decoded.size()) {
    const QChar c = decoded[i];
    if (c == u'\\') {
      key += u'/';
      ++i;
      continue;
    }
    if (c != u'%' || i + 1 == decoded.size()) {
      key += c;
      ++i;
      continue;
    }
    const bool wide = decoded[i + 1] == u'U';
    const qsizetype digits = wide ? 4 : 2;
    const qsizetype first = i + (wide ? 2 : 1);
    bool ok = false;
    const ushort code = first + digits <= decoded.size()
                            ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16)
                            : 0;
    if (!ok) {
      key += u'%';
      ++i;
      continue;
    }
    key += QChar(code);
    i = first + digits;
  }
  return key;
}

// The section a header line opens ("" for [General]).
QString SectionName(QByteArrayView line) {
  qsizetype close = line.indexOf(']');
  if (close < 0) close = line.size();
  const QByteArrayView name = line.first(close).sliced(1).trimmed();
  if (name.compare("general", Qt::CaseInsensitive) == 0) return {};
  if (name.compare("%general", Qt::CaseInsensitive) == 0)
    return QString::fromLatin1(name.sliced(1));
  return UnescapedKey(name);
}

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A text value as QSettings writes it. A leading '@' would mark a typed
// value, so it is doubled; a text with a NUL in it is marked as text. Control
// characters are escaped, and a hex digit right after a numeric escape is
// escaped too, so that it cannot be read as part of it. The value is quoted
// when it holds a separator or starts or ends with a space. A text value
// always goes out as UTF-8 (only the marks of typed values do not).
void AppendEscapedValue(const QString& value, QByteArray& out) {
  QString text = value;
  if (text.contains(QChar::Null)) {
    text = QStringLiteral("@String(") + text + QLatin1Char(')');
  } else if (text.startsWith(QLatin1Char('@'))) {
    text.prepend(QLatin1Char('@'));
  }
  const qsizetype begin = out.size();
  bool needsQuotes = false;
  bool escapeHexDigit = false;
  qsizetype plainFrom = 0;
  const auto flushPlain = [&](qsizetype to) {
    if (to > plainFrom) out += QStringView(text).sliced(plainFrom, to - plainFrom).toUtf8();
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u';' || c == u',' || c == u'=') needsQuotes = true;
    const bool plain = !(escapeHexDigit && IsHexDigit(c)) && c > 0x1F && c != u'"' && c != u'\\';
    if (plain) {
      escapeHexDigit = false;
      continue;
    }
    flushPlain(i);
    plainFrom = i + 1;
    if (escapeHexDigit && IsHexDigit(c)) {
      out += "\\x" + QByteArray::number(c, 16);
      continue;
    }
    escapeHexDigit = false;
    switch (c) {
      case u'\0':
        out += "\\0";
        escapeHexDigit = true;
        break;
      case u'\a':
        out += "\\a";
        break;
      case u'\b':
        out += "\\b";
        break;
      case u'\f':
        out += "\\f";
        break;
      case u'\n':
        out += "\\n";
        break;
      case u'\r':
        out += "\\r";
        break;
      case u'\t':
        out += "\\t";
        break;
      case u'\v':
        out += "\\v";
        break;
      case u'"':
      case u'\\':
        out += '\\';
        out += static_cast<char>(c);
        break;
      default:
        out += "\\x" + QByteArray::number(c, 16);
        escapeHexDigit = true;
    }
  }
  flushPlain(text.size());
  if (needsQuotes || (out.size() > begin && (out[begin] == ' ' || out.back() == ' '))) {
    out.insert(begin, '"');
    out += '"';
  }
}

QByteArray HeaderLine(const QString& section) {
  QByteArray name;
  AppendEscapedKey(section, name);
  if (name.isEmpty()) return "[General]\n";
  if (name.compare("general", Qt::CaseInsensitive) == 0) return "[%General]\n";
  return '[' + name + "]\n";
}

}  // namespace

QByteArray IniTextWithValue(QByteArrayView ini, const QString& section, const QString& key,
                            const QString& value) {
  QByteArray keyLine;
  AppendEscapedKey(key, keyLine);
  keyLine += '=';
  AppendEscapedValue(value, keyLine);
  keyLine += '\n';

  const qsizetype textStart = ini.startsWith("\xef\xbb\xbf") ? 3 : 0;
  // The key's lines, in every part of the file that belongs to the section
  // (QSettings merges a section that appears twice), all go; the new line
  // goes into the section's last part, before the first key that sorts
  // after it.
  std::vector<std::pair<qsizetype, qsizetype>> removed;
  qsizetype insertAt = -1;
  bool placeFound = false;
  bool inSection = false;
  qsizetype laterSection = -1;
  bool anyLine = false;
  // A line left open at the end of the text (unless it goes), and, unless it
  // is a header, whether it is one of the section's or else the header of
  // the section it is read in.
  qsizetype openLine = -1;
  bool openLineInSection = false;
  QByteArray openLineHeader;
  QByteArrayView header;

  qsizetype pos = textStart;
  Line line;
  while (NextLine(ini, pos, line)) {
    anyLine = true;
    if (line.open) openLine = FileLineStart(ini, line.start);
    if (ini[line.start] == '[') {
      header = ini.sliced(line.start, line.end - line.start);
      const QString current = SectionName(header);
      inSection = current == section;
      if (inSection) {
        insertAt = FileLineEnd(ini, line.end);
        placeFound = false;
      } else if (laterSection < 0 && section < current) {
        laterSection = FileLineStart(ini, line.start);
      }
      continue;
    }
    if (line.open) {
      openLineInSection = inSection;
      openLineHeader = header.isNull() ? QByteArray("[General]") : header.toByteArray();
    }
    if (!inSection || line.equals < 0) continue;
    const QString lineKey =
        UnescapedKey(ini.sliced(line.start, line.equals - line.start).trimmed());
    const qsizetype end = FileLineEnd(ini, line.end);
    if (lineKey == key) {
      if (line.open) openLine = -1;
      removed.emplace_back(FileLineStart(ini, line.start), end);
      if (!placeFound) insertAt = end;
    } else if (!placeFound) {
      placeFound = key < lineKey;
      insertAt = placeFound ? FileLineStart(ini, line.start) : end;
    }
  }

  QByteArray inserted;
  if (insertAt < 0 && laterSection >= 0) {
    insertAt = laterSection;
    inserted = HeaderLine(section) + keyLine + '\n';
  } else {
    const bool newSection = insertAt < 0;
    if (newSection) insertAt = ini.size();
    // The text before the new line must end in a line break: look past the
    // lines that go.
    qsizetype before = insertAt;
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
      if (it->second == before) before = it->first;
    }
    if (before > textStart && !IsLineBreak(ini[before - 1])) inserted += '\n';
    if (newSection) {
      if (anyLine) inserted += '\n';
      inserted += HeaderLine(section);
    }
    inserted += keyLine;
  }
  // An unbalanced quote or a backslash at the very end would take in any
  // text after it: the new line goes before that line. Unless that line is
  // one of the section's (or a header), the section it belongs to is opened
  // again after the new one, so that it keeps its place.
  if (openLine >= 0 && insertAt > openLine) {
    insertAt = openLine;
    if (openLineInSection) {
      inserted = keyLine;
    } else {
      inserted = HeaderLine(section) + keyLine + '\n';
      if (!openLineHeader.isEmpty()) inserted += openLineHeader + '\n';
    }
  }

  QByteArray result;
  result.reserve(ini.size() + inserted.size());
  qsizetype copied = 0;
  bool done = false;
  for (const auto& [from, to] : removed) {
    if (!done && insertAt <= from) {
      result.append(ini.sliced(copied, insertAt - copied));
      result += inserted;
      copied = insertAt;
      done = true;
    }
    result.append(ini.sliced(copied, from - copied));
    copied = to;
  }
  if (!done) {
    result.append(ini.sliced(copied, insertAt - copied));
    result += inserted;
    copied = insertAt;
  }
  result.append(ini.sliced(copied));
  return result;
}

}  // namespace tessaline::platform::qt
