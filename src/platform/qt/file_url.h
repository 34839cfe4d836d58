#pragma once

#include <QUrl>
#include <optional>
#include <string>

namespace tessaline::platform::qt {

// The path of a file: URL that names a file of this machine (no host,
// "localhost" or this machine's own host name, as RFC 8089 has it and as some
// file managers send), as the bytes of the name: a name on Linux need not be UTF-8,
// so the path goes from its percent-encoding straight to bytes, never through
// a QString. Nothing for any other URL, and for one whose path is not
// absolute or holds a NUL byte (the system would read such a path only up to
// the NUL: that would be some other file).
std::optional<std::string> LocalFilePath(const QUrl& url);

}  // namespace tessaline::platform::qt
