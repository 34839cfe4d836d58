#include "app/user_samples.h"

#include <QCoreApplication>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/posix/base_folders.h"
#include "samples/sample_files.h"

namespace tessaline::app {

namespace {

namespace fs = std::filesystem;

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

std::string SamplesFolderFor(const std::string& programFolder, bool programFolderWritable,
                             const std::string& dataHome) {
  const std::string shipped = programFolder + std::string(samples::kSamplesFolder);
  if (programFolderWritable || dataHome.empty()) return shipped;
  const std::string own = dataHome + "/tessaline-works" + std::string(samples::kSamplesFolder);
  std::error_code error;
  if (fs::exists(own, error) || CopySamples(shipped, own)) return own;
  return shipped;
}

std::string UserDataHome() { return platform::posix::BaseFolder("XDG_DATA_HOME", "/.local/share"); }

}  // namespace tessaline::app
