#include "platform/posix/posix_failure.h"

#include <cerrno>
#include <cstring>

namespace tessaline::platform::posix {

namespace {

int RunTimeNumber(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return kErrPermissionDenied;
    case ENOENT:
    case ENOTDIR:
      return kErrPathNotFound;
    case EEXIST:
      return kErrFileExists;
    default:
      return kErrOther;
  }
}

}  // namespace

Failure FailureFromErrno(int error) {
  char buffer[256] = {};
  // The GNU strerror_r may return a static string instead of filling buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return Failure(RunTimeNumber(error), text ? text : "Unknown error");
}

}  // namespace tessaline::platform::posix
