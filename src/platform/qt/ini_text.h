#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tessaline::platform::qt {

// The text of an INI file in QSettings' format once one text value is stored
// in it, made without QSettings: QSettings parses and writes out the whole
// file for any change, which for a file shared with other programs costs far
// more than the change itself. Here every byte but the lines of the one key
// stays as it was; the new line, and the section's header when the section is
// new, go where QSettings puts them (sections and keys in its sort order), so
// that a file QSettings wrote comes out exactly as QSettings would write it.
// The text is read the way QSettings reads it: blank lines and comments, a
// value quoted over a line break, a UTF-8 byte order mark. A damaged file
// whose last line is left open (an unbalanced quote) would take in anything
// written after it; the new text goes before that line instead.
QByteArray IniTextWithValue(QByteArrayView ini, const QString& section, const QString& key,
                            const QString& value);

}  // namespace tessaline::platform::qt
