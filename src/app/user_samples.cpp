#include "app/user_samples.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/posix/base_folders.h"
#include "samples/sample_files.h"

namespace tessaline::app {

namespace {

namespace fs = std::filesystem;

// The package's name, as its list of files is named after it.
constexpr char kPackageName[] = "tessaline-works";

// Whether the installed package's list of files names the folder.
bool IsPackagesFolder(const std::string& folder, const std::string& packageLists) {
  std::ifstream list(packageLists + "/" + kPackageName + ".list");
  std::string line;
  while (std::getline(list, line)) {
    if (line == folder) return true;
  }
  return false;
}

// The copy is made in a fresh folder beside its final place and moved there
// in one step: an interrupted copy must not leave a half-filled folder that
// later starts would take as made.
bool CopySamples(const fs::path& shipped, const fs::path& own) {
  std::error_code error;
  if (!fs::is_directory(shipped, error)) return false;
  fs::create_directories(own.parent_path(), error);
  if (error) return false;
  fs::path partial = own;
  partial += ".partial-" + std::to_string(QCoreApplication::applicationPid());
  fs::remove_all(partial, error);
  fs::copy(shipped, partial, fs::copy_options::recursive, error);
  if (!error) fs::rename(partial, own, error);
  if (!error) return true;
  fs::remove_all(partial, error);
  // Another start of the program may have made it in the meantime.
  return fs::is_directory(own, error);
}

}  // namespace

bool IsUsersOwnCopy(const std::string& programFolder, const std::string& packageLists) {
  struct stat status {};
  if (::stat(programFolder.c_str(), &status) != 0 || status.st_uid != ::geteuid()) return false;
  if (::faccessat(AT_FDCWD, programFolder.c_str(), W_OK, AT_EACCESS) != 0) return false;
  return !IsPackagesFolder(programFolder, packageLists);
}

std::string SamplesFolderFor(const std::string& programFolder, bool usersOwnCopy,
                             const std::string& dataHome) {
  const std::string shipped = programFolder + std::string(samples::kSamplesFolder);
  if (usersOwnCopy || dataHome.empty()) return shipped;
  const std::string own = dataHome + "/tessaline-works" + std::string(samples::kSamplesFolder);
  std::error_code error;
  if (fs::exists(own, error) || CopySamples(shipped, own)) return own;
  return shipped;
}

std::string UserDataHome() { return platform::posix::BaseFolder("XDG_DATA_HOME", "/.local/share"); }

}  // namespace tessaline::app
