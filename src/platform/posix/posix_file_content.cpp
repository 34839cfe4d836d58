#include "platform/posix/posix_file_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_failure.h"
#include "platform/posix/unique_fd.h"

namespace tessaline::platform::posix {

FileStart PosixFileContent::ReadStart(const std::string& path, char* buffer, std::size_t size) {
  // Without O_NONBLOCK, opening a pipe waits for a writer that may never
  // come; with O_NOFOLLOW a link fails to open instead of being followed.
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    if (errno == ELOOP) {
      // ELOOP is also a chain of links in the folders above: only a link
      // at the path itself is the link we meant not to follow.
      struct stat info {};
      if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        return {FileStart::Kind::Link, 0};
      }
      errno = ELOOP;
    }
    throw FailureFromErrno(errno);
  }
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw FailureFromErrno(errno);
  if (!S_ISREG(info.st_mode)) return {FileStart::Kind::Other, 0};

  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(fd.Get(), buffer + got, size - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FailureFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {FileStart::Kind::File, got};
}

}  // namespace tessaline::platform::posix
