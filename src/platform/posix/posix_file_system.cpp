#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/path_parts.h"
#include "platform/posix/held_folders.h"
#include "platform/posix/posix_attributes.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/unique_fd.h"

namespace tessaline::platform::posix {

template <class LookAt>
PathState PosixFileSystem::StateOf(const std::string& path, LookAt&& look) {
  if (!m_held) return look();
  if (const PathState* known = m_held->KnownState(path)) return *known;
  const PathState state = look();
  m_held->KeepState(path, state);
  return state;
}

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

}  // namespace

// Holds open a folder near the last looks. The looks of a walk come in runs:
// siblings, or each folder inside the one looked at before. A look inside the
// held folder, a few levels down at most, is one call relative to it; the
// held folder moves down when the looks have gone further, and is opened
// afresh by path only when a look lies outside it. Every look the held folder
// cannot serve goes by path, so answers and failures are those of the
// path-based calls. A handle follows its folder when the folder or one of
// its parents is renamed, so after a pause the held folder is first checked
// to be still the one at its path, and let go when it is not.
class PosixFolderProbe : public FolderProbe {
 public:
  explicit PosixFolderProbe(PosixFileSystem& files) : m_files(files) {}
  PosixFolderProbe(const PosixFolderProbe&) = delete;
  PosixFolderProbe& operator=(const PosixFolderProbe&) = delete;

  int Attributes(const std::string& path) override {
    return AttributeWord(LastName(path), m_files.StateOf(path, [&] { return Look(path); }));
  }

  void Resume() override { m_check = true; }

  FolderInfo GetFolder(const std::string& path) override {
    const PathState state = m_files.StateOf(path, [&] { return Look(path); });
    std::string way;
    const int dirFd = state.target.mountRootKnown ? -1 : Reach(path, way);
    if (dirFd < 0) return FolderFacts(AT_FDCWD, path, state);
    return FolderFacts(dirFd, way, state);
  }

 private:
  PathState Look(const std::string& path) {
    std::string way;
    const int dirFd = Reach(path, way);
    return dirFd < 0 ? ReadPathState(path) : ReadPathStateAt(dirFd, way);
  }

  // Levels below the held folder that a look walks down in its own call.
  static constexpr std::size_t kReach = 8;

  // The folder to look from for `path`, with the way from it to the path's
  // last entry in `way`; -1 when the path has no parent to hold (no
  // separator, a last name "." or "..", "/") or the parent cannot be opened.
  int Reach(const std::string& path, std::string& way) {
    const std::string_view own = WithoutTrailingSeparators(path);
    if (own.find(kPathSeparator) == std::string_view::npos) return -1;
    const std::string_view name = NameOf(own);
    if (name.empty() || name == "." || name == "..") return -1;
    const std::string_view parent = FolderOf(own);

    way = name;
    if (m_check) {
      m_check = false;
      if (m_fd && !StillAtItsPath()) m_fd.Reset();
    }
    if (m_fd && parent == m_folder) return m_fd.Get();
    std::string prefix = m_folder;
    EndWithSeparator(prefix);
    if (m_fd && parent.size() > prefix.size() && parent.starts_with(prefix)) {
      const std::string_view below = parent.substr(prefix.size());
      if (static_cast<std::size_t>(std::count(below.begin(), below.end(), '/')) < kReach) {
        way = std::string(below) + "/" + std::string(name);
        return m_fd.Get();
      }
      if (Hold(::openat(m_fd.Get(), std::string(below).c_str(), kHoldFlags), parent)) {
        return m_fd.Get();
      }
    }
    if (Hold(::open(std::string(parent).c_str(), kHoldFlags), parent)) return m_fd.Get();
    return -1;
  }

  static constexpr int kHoldFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

  bool Hold(int fd, std::string_view folder) {
    if (fd < 0) return false;
    m_fd.Reset(fd);
    m_folder = folder;
    return true;
  }

  bool StillAtItsPath() const {
    struct stat held {};
    struct stat named {};
    return ::fstat(m_fd.Get(), &held) == 0 && ::stat(m_folder.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
  }

  PosixFileSystem& m_files;
  UniqueFd m_fd;
  std::string m_folder;
  bool m_check = false;
};

bool PosixFileSystem::IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

int PosixFileSystem::Attributes(const std::string& path) {
  return AttributeWord(LastName(path), StateOf(path, [&] { return ReadPathState(path); }));
}

// Opening a file without asking to read or write it succeeds for any
// existing file, whatever its permissions; so the open test is whether the
// path leads to a regular file. One read of the entry answers both questions
// for a plain file; only a link needs a second look, at what it leads to.
std::optional<int> PosixFileSystem::OpenableFileAttributes(const std::string& path) {
  // The kernel opens nothing as a file through a name that ends in a slash.
  if (path.ends_with('/')) return std::nullopt;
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
  return FolderFacts(AT_FDCWD, path, StateOf(path, [&] { return ReadPathState(path); }));
}

// The kernel names what an open descriptor leads to without a look at each
// folder on the way; realpath() is the fallback where /proc is not mounted.
std::string PosixFileSystem::RealLocation(const std::string& path) {
  ssize_t length = 0;
  std::string location(PATH_MAX, '\0');
  {
    const UniqueFd fd(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!fd) throw FailureFromErrno(errno);
    const std::string link = "/proc/self/fd/" + std::to_string(fd.Get());
    length = ::readlink(link.c_str(), location.data(), location.size());
  }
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

namespace {

// File systems that keep letter case, unless a folder is made case-blind
// (ext4, f2fs and tmpfs can do that for a folder and all below it).
constexpr long kCaseKeepingTypes[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,  BTRFS_SUPER_MAGIC,
                                      TMPFS_MAGIC,      F2FS_SUPER_MAGIC, 0xca451a4e /* bcachefs */,
                                      0x2fc12fc1 /* zfs */};

}  // namespace

bool PosixFileSystem::MayIgnoreCase(const std::string& folder) {
  const UniqueFd open(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
  struct statfs system {};
  if (!open || ::fstatfs(open.Get(), &system) != 0) return true;
  if (std::none_of(std::begin(kCaseKeepingTypes), std::end(kCaseKeepingTypes), [&](long type) {
        return static_cast<unsigned long>(type) == static_cast<unsigned long>(system.f_type);
      })) {
    return true;
  }
  int flags = 0;
  if (::ioctl(open.Get(), FS_IOC_GETFLAGS, &flags) != 0) return errno != ENOTTY && errno != EINVAL;
  return (flags & FS_CASEFOLD_FL) != 0;
}

std::unique_ptr<FolderProbe> PosixFileSystem::ProbeFolders() {
  return std::make_unique<PosixFolderProbe>(*this);
}

}  // namespace tessaline::platform::posix
