#include "platform/posix/posix_file_system.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

bool PosixFileSystem::IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The folder walk's operations arrive with the folder scanning work.
int PosixFileSystem::Attributes(const std::string&) { throw FailureFromErrno(ENOSYS); }
bool PosixFileSystem::IsOpenableFile(const std::string&) { return false; }
FolderInfo PosixFileSystem::GetFolder(const std::string&) { throw FailureFromErrno(ENOSYS); }
void PosixFileSystem::ListSubFolders(const std::string&,
                                     const std::function<void(const SubFolder&)>&) {
  throw FailureFromErrno(ENOSYS);
}
void PosixFileSystem::ListFiles(const std::string&, const std::string&,
                                const std::function<void(const std::string&)>&) {}

}  // namespace tessaline::platform::posix
