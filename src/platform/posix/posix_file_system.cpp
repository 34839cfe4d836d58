#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/posix/posix_attributes.h"
#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

namespace {

// The folder facts of `name` in the open folder `dirFd` (or of a path, with
// AT_FDCWD), from the state read of it.
FolderInfo FolderFacts(int dirFd, const std::string& name, const PathState& state) {
  if (!state.hasTarget) throw FailureFromErrno(state.targetError);
  if (!S_ISDIR(state.target.mode)) throw FailureFromErrno(ENOTDIR);

  FolderInfo info;
  info.attributes = AttributeWord(LastName(name), state);
  info.identity = {state.target.device, state.target.inode};
  if (state.target.mountRootKnown) {
    info.isRoot = state.target.mountRoot;
  } else {
    // The top folder of a file system sits on another device than its
    // parent; "/" is its own parent.
    struct stat parent {};
    const std::string up = name + "/..";
    if (::fstatat(dirFd, up.c_str(), &parent, 0) != 0) throw FailureFromErrno(errno);
    info.isRoot = parent.st_dev != state.target.device || parent.st_ino == state.target.inode;
  }
  return info;
}

std::string_view WithoutTrailingSeparators(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Holds open the folder that the last look was in. The looks of a walk come
// in runs of siblings, and a run's parent is most often the folder just
// looked at or one below the last parent, so a look rarely needs more than
// one step from the folder held open. Anything else is looked up by path, as
// is every look the held folder cannot serve, so answers and failures are
// those of the path-based calls.
class PosixFolderProbe : public FolderProbe {
 public:
  explicit PosixFolderProbe(PosixFileSystem& files) : m_files(files) {}
  ~PosixFolderProbe() override { Release(); }
  PosixFolderProbe(const PosixFolderProbe&) = delete;
  PosixFolderProbe& operator=(const PosixFolderProbe&) = delete;

  int Attributes(const std::string& path) override {
    std::string name;
    const int dirFd = ParentOf(path, name);
    if (dirFd < 0) return m_files.Attributes(path);
    return AttributeWord(name, ReadPathStateAt(dirFd, name));
  }

  FolderInfo GetFolder(const std::string& path) override {
    std::string name;
    const int dirFd = ParentOf(path, name);
    if (dirFd < 0) return m_files.GetFolder(path);
    return FolderFacts(dirFd, name, ReadPathStateAt(dirFd, name));
  }

 private:
  // The open parent folder of `path`, with the last name in `name`; -1 when
  // the path has no parent to hold (no separator, ".", "..", "/") or the
  // parent cannot be opened.
  int ParentOf(const std::string& path, std::string& name) {
    const std::string_view own = WithoutTrailingSeparators(path);
    const std::string_view::size_type slash = own.rfind('/');
    if (slash == std::string_view::npos) return -1;
    name = own.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return -1;
    const std::string parent(slash == 0 ? std::string_view("/") : own.substr(0, slash));
    return Hold(parent);
  }

  int Hold(const std::string& folder) {
    if (m_fd >= 0 && folder == m_folder) return m_fd;
    constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int fd = -1;
    if (m_fd >= 0) {
      const std::string prefix = m_folder == "/" ? m_folder : m_folder + "/";
      if (folder.size() > prefix.size() && folder.starts_with(prefix) &&
          folder.find('/', prefix.size()) == std::string::npos) {
        fd = ::openat(m_fd, folder.c_str() + prefix.size(), kFlags);
      }
    }
    if (fd < 0) fd = ::open(folder.c_str(), kFlags);
    if (fd < 0) return -1;
    Release();
    m_fd = fd;
    m_folder = folder;
    return m_fd;
  }

  void Release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
  }

  PosixFileSystem& m_files;
  int m_fd = -1;
  std::string m_folder;
};

}  // namespace

bool PosixFileSystem::IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

int PosixFileSystem::Attributes(const std::string& path) {
  return AttributeWord(LastName(path), ReadPathState(path));
}

// Opening a file without asking to read or write it succeeds for any
// existing file, whatever its permissions; so the one thing to learn is
// whether the path leads to a regular file.
bool PosixFileSystem::IsOpenableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// One read of the entry answers both questions for a plain file; only a link
// needs a second look, at what it leads to.
std::optional<int> PosixFileSystem::OpenableFileAttributes(const std::string& path) {
  PathState state;
  try {
    state = ReadPathState(path);
  } catch (const Failure&) {
    return std::nullopt;
  }
  if (!state.hasTarget || !S_ISREG(state.target.mode)) return std::nullopt;
  return AttributeWord(LastName(path), state);
}

FolderInfo PosixFileSystem::GetFolder(const std::string& path) {
  return FolderFacts(AT_FDCWD, path, ReadPathState(path));
}

// The kernel names what an open descriptor leads to without a look at each
// folder on the way; realpath() is the fallback where /proc is not mounted.
std::string PosixFileSystem::RealLocation(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) throw FailureFromErrno(errno);
  std::string location(PATH_MAX, '\0');
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = ::readlink(link.c_str(), location.data(), location.size());
  ::close(fd);
  if (length > 0 && location[0] == '/' && static_cast<std::size_t>(length) < location.size()) {
    location.resize(static_cast<std::size_t>(length));
    return location;
  }
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) throw FailureFromErrno(errno);
  location = resolved;
  std::free(resolved);
  return location;
}

std::unique_ptr<FolderProbe> PosixFileSystem::ProbeFolders() {
  return std::make_unique<PosixFolderProbe>(*this);
}

}  // namespace tessaline::platform::posix
