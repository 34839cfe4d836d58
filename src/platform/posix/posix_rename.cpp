#include <cerrno>

#include "platform/posix/posix_failure.h"
#include "platform/posix/posix_file_system.h"

namespace tessaline::platform::posix {

// Arrives with the rename run.
void PosixFileSystem::Rename(const std::string&, const std::string&) {
  throw FailureFromErrno(ENOSYS);
}

}  // namespace tessaline::platform::posix
