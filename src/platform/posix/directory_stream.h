#pragma once

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace tessaline::platform::posix {

// An open directory listing, closed when it goes out of scope.
class DirectoryStream {
 public:
  explicit DirectoryStream(const std::string& path) : m_dir(::opendir(path.c_str())) {}
  // Takes over `fd`, an open folder, which is closed with the listing.
  explicit DirectoryStream(int fd) : m_dir(::fdopendir(fd)) {
    if (!m_dir) ::close(fd);
  }
  ~DirectoryStream() {
    if (m_dir) ::closedir(m_dir);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  // False when the folder could not be opened; errno tells why.
  explicit operator bool() const { return m_dir != nullptr; }

  // The next entry, or null at the end or on a failure: 0 or the errno of
  // the failure goes to `error`. The entry lives until the next call.
  const dirent* Next(int& error) {
    errno = 0;
    const dirent* entry = ::readdir(m_dir);
    error = entry ? 0 : errno;
    return entry;
  }

 private:
  DIR* m_dir;
};

}  // namespace tessaline::platform::posix
