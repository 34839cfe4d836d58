#include "platform/posix/posix_folder_access.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tessaline::platform::posix {

// A rename needs to write the folder's entries and to pass through it.
bool PosixFolderAccess::MayRenameIn(const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  if (::faccessat(AT_FDCWD, path, W_OK | X_OK, AT_EACCESS) == 0) return true;
  return errno != EACCES && errno != EROFS && errno != EPERM;
}

}  // namespace tessaline::platform::posix
