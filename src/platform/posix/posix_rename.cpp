#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/case_fold.h"
#include "platform/failure.h"
#include "platform/path_parts.h"
#include "platform/posix/directory_stream.h"
#include "platform/posix/held_folders.h"
#include "platform/posix/no_replace_rename.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/unique_fd.h"

namespace tessaline::platform::posix {

namespace {

constexpr int kCaseChangeTries = 100;
constexpr char kCaseNotKept[] = "The file system did not keep the letter case of the new name";

bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// Stands for "the file system offers no way to rename that cannot replace a
// file" among the errno values the moves give; no errno is negative.
constexpr int kNoSafeWay = -1;
constexpr char kNoSafeWayText[] =
    "This file system offers no way to rename without the risk of replacing another file";

bool ClaimUnsupported(int error) { return error == EOPNOTSUPP || error == ENOSYS; }

bool SameEntry(const FileIdentity& a, const FileIdentity& b) {
  return a.device == b.device && a.inode == b.inode;
}

// Whether the claim made at `path` is still the entry there.
bool StillClaimed(RenameSystemCalls& calls, const std::string& path, const FileIdentity& claim) {
  FileIdentity now;
  return calls.Identify(path, now) == 0 && SameEntry(now, claim);
}

// Without hard links the new name is claimed first: an exclusive create
// never replaces anything, and once the claim stands no other program's
// exclusive create can take the name. The file is then renamed over the
// claim, after a look that the entry there is still the claim, so that only
// a program that removes the claim in the moment between that look and the
// rename could lose a file. 0, or the errno of the failure.
int MoveOverClaim(RenameSystemCalls& calls, const std::string& from, const std::string& to) {
  FileIdentity claim;
  const int created = calls.CreateExclusive(to, claim);
  if (ClaimUnsupported(created)) return kNoSafeWay;
  if (created != 0) return created;
  if (!StillClaimed(calls, to, claim)) return EEXIST;
  const int renamed = calls.Rename(from, to);
  // A claim left behind would stand as an empty file under the new name.
  if (renamed != 0 && StillClaimed(calls, to, claim)) calls.Unlink(to);
  return renamed;
}

// The move without RENAME_NOREPLACE, for a file system that refuses the
// flag: link() never replaces either, and without hard links the new name
// is claimed before the rename. 0, or the errno of the failure.
int MoveWithoutFlag(RenameSystemCalls& calls, const std::string& from, const std::string& to) {
  int error = calls.Link(from, to);
  if (error == 0) {
    error = calls.Unlink(from);
    if (error == 0) return 0;
    // The file would otherwise be left under both names.
    calls.Unlink(to);
    return error;
  }
  if (!LinksUnsupported(error)) return error;
  return MoveOverClaim(calls, from, to);
}

Failure MoveFailure(int error) {
  if (error == kNoSafeWay) return Failure(kErrOther, kNoSafeWayText);
  return FailureFromErrno(error);
}

// 0, or the errno of the failure.
int MoveNoReplace(RenameSystemCalls& calls, NoReplaceRefusals* refusals, const std::string& from,
                  const std::string& to) {
  std::uint64_t device = 0;
  // Until a file system has refused the flag there is no device to ask about.
  bool known = refusals && !refusals->Empty() && calls.Device(from, device) == 0;
  if (known && refusals->Refused(device)) return MoveWithoutFlag(calls, from, to);

  const int error = calls.RenameNoReplace(from, to);
  if (error != EINVAL && error != ENOSYS) return error;
  if (refusals && !known) known = calls.Device(from, device) == 0;
  const int moved = MoveWithoutFlag(calls, from, to);
  // EINVAL also refuses a name or a move the file system will not have; the
  // move without the flag then meets the same refusal, and the device is
  // not counted among those that refuse the flag.
  if (known && moved != EINVAL) refusals->Remember(device);
  return moved;
}

// Whether the "existing" target of a refused rename is the file itself, met
// again through a file system that ignores letter case (exFAT, NTFS, ext4
// with casefolding), whatever the letters: both names lead to one inode, and
// no entry is spelt exactly like the target. A hard link is a real "exists":
// it is an entry of its own, spelt as it is.
//
// Some FUSE file systems give each spelling an inode of its own; there the
// target still counts as the file itself when the two names differ only in
// ASCII letter case and no entry is spelt exactly like the target: a folder
// that ignores case holds only one entry per spelling.
bool SameFile(RenameSystemCalls& calls, const std::string& from, const std::string& to) {
  if (FolderOf(from) != FolderOf(to) || from == to) return false;
  FileIdentity first;
  FileIdentity second;
  if (calls.Identify(from, first) != 0 || calls.Identify(to, second) != 0) return false;
  const bool oneInode = first.device == second.device && first.inode == second.inode;
  if (!oneInode && !EqualIgnoringAsciiCase(NameOf(from), NameOf(to))) return false;
  bool spelt = true;
  return calls.HasExactName(std::string(FolderOf(to)), std::string(NameOf(to)), spelt) == 0 &&
         !spelt;
}

// The temporary names a change of letter case tries, in turn: the file's own
// name with the marker and a number, or, where that is too long for the
// file system, the marker's words and the number alone.
std::string TemporaryName(const std::string& from, bool brief, int attempt) {
  if (!brief) return from + kCaseChangeMarker + std::to_string(attempt);
  return from.substr(0, from.rfind('/') + 1) + (kCaseChangeMarker + 1) + std::to_string(attempt);
}

void ChangeLetterCase(RenameSystemCalls& calls, NoReplaceRefusals* refusals,
                      const std::string& from, const std::string& to,
                      const TemporaryNameNotice& notice) {
  std::string temporary;
  int error = EEXIST;
  bool brief = false;
  for (int attempt = 1; attempt <= kCaseChangeTries && error == EEXIST; ++attempt) {
    temporary = TemporaryName(from, brief, attempt);
    if (notice) notice(temporary);
    error = MoveNoReplace(calls, refusals, from, temporary);
    if (error == ENAMETOOLONG && !brief) {
      brief = true;
      attempt = 0;
      error = EEXIST;
    }
  }
  if (error != 0) throw MoveFailure(error);

  error = MoveNoReplace(calls, refusals, temporary, to);
  if (error != 0) {
    const Failure failure = MoveFailure(error);
    const int back = MoveNoReplace(calls, refusals, temporary, from);
    if (back != 0) {
      throw Failure(failure.Number(),
                    failure.Description() + "; the file could not be put back from " + temporary +
                        " to " + from + " (" + MoveFailure(back).Description() + ")");
    }
    throw failure;
  }

  bool found = false;
  error = calls.HasExactName(std::string(FolderOf(to)), std::string(NameOf(to)), found);
  if (error != 0) throw FailureFromErrno(error);
  if (!found) throw Failure(kErrOther, kCaseNotKept);
}

}  // namespace

void RenameWithoutReplacing(RenameSystemCalls& calls, const std::string& from,
                            const std::string& to, const TemporaryNameNotice& notice,
                            NoReplaceRefusals* refusals) {
  // The kernel would read such a name only up to its first NUL.
  if (from.find('\0') != std::string::npos || to.find('\0') != std::string::npos) {
    throw Failure(kErrBadFileName, kBadFileNameDescription);
  }
  const int error = MoveNoReplace(calls, refusals, from, to);
  if (error == 0) return;
  if (error == EEXIST && SameFile(calls, from, to)) {
    ChangeLetterCase(calls, refusals, from, to, notice);
    return;
  }
  throw MoveFailure(error);
}

namespace {

int Result(int returned) { return returned == 0 ? 0 : errno; }

// The kernel takes no path of PATH_MAX bytes or more, yet a folder may lie
// deeper than that. Such a folder is opened a step at a time, each step
// relative to the one before.
UniqueFd OpenFolderStepwise(const std::string& folder) {
  UniqueFd at(::open(folder.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::size_t start = 0;
  while (at && start < folder.size()) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    if (end > start) {
      const std::string step = folder.substr(start, end - start);
      at.Reset(::openat(at.Get(), step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    start = end + 1;
  }
  return at;
}

bool TooLong(const std::string& path) { return path.size() >= PATH_MAX; }

// A path too long for the kernel, as its folder's handle and its own name.
struct Stepwise {
  UniqueFd folder;
  std::string name;
};
Stepwise SplitLong(const std::string& path) {
  const std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return {UniqueFd(::open(".", O_PATH | O_CLOEXEC)), path};
  return {OpenFolderStepwise(path.substr(0, slash == 0 ? 1 : slash)), path.substr(slash + 1)};
}

// The entry itself, not what a link leads to. What identifies it (kind,
// inode, birth, device) never changes while it exists, so attributes the
// kernel holds answer as well as fresh ones: a share is asked for the name
// alone, not for the attributes too.
constexpr int kIdentityFlags = AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC;
constexpr unsigned int kIdentityMask = STATX_TYPE | STATX_INO | STATX_BTIME;

int StatxAt(const std::string& path, struct statx& info) {
  if (!TooLong(path)) {
    return Result(::statx(AT_FDCWD, path.c_str(), kIdentityFlags, kIdentityMask, &info));
  }
  const Stepwise at = SplitLong(path);
  if (!at.folder) return errno;
  return Result(::statx(at.folder.Get(), at.name.c_str(), kIdentityFlags, kIdentityMask, &info));
}

class SystemRenameCalls : public RenameSystemCalls {
 public:
  explicit SystemRenameCalls(HeldFolders* held) : m_held(held) {}

  // Within a held folder, relative to the handle on it: the kernel then
  // looks up the names alone instead of whole paths, and a share is asked
  // nothing about the folders on the way.
  int RenameNoReplace(const std::string& from, const std::string& to) override {
    std::size_t name = 0;
    if (const int folder = HeldFolderOf(from, to, name); folder >= 0) {
      return Result(
          ::renameat2(folder, from.c_str() + name, folder, to.c_str() + name, RENAME_NOREPLACE));
    }
    if (TooLong(from) || TooLong(to)) {
      const Stepwise source = SplitLong(from);
      const Stepwise target = SplitLong(to);
      if (!source.folder || !target.folder) return errno;
      return Result(::renameat2(source.folder.Get(), source.name.c_str(), target.folder.Get(),
                                target.name.c_str(), RENAME_NOREPLACE));
    }
    return Result(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
  }
  int Rename(const std::string& from, const std::string& to) override {
    std::size_t name = 0;
    if (const int folder = HeldFolderOf(from, to, name); folder >= 0) {
      return Result(::renameat(folder, from.c_str() + name, folder, to.c_str() + name));
    }
    return Result(::rename(from.c_str(), to.c_str()));
  }
  int Link(const std::string& from, const std::string& to) override {
    std::size_t name = 0;
    if (const int folder = HeldFolderOf(from, to, name); folder >= 0) {
      return Result(::linkat(folder, from.c_str() + name, folder, to.c_str() + name, 0));
    }
    return Result(::link(from.c_str(), to.c_str()));
  }
  int CreateExclusive(const std::string& path, FileIdentity& made) override {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    std::size_t name = 0;
    const int folder = HeldFolderOf(path, path, name);
    const UniqueFd fd(folder >= 0 ? ::openat(folder, path.c_str() + name, kFlags, 0600)
                                  : ::open(path.c_str(), kFlags, 0600));
    if (!fd) return errno;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) return errno;
    made = {info.st_dev, info.st_ino};
    return 0;
  }
  int Unlink(const std::string& path) override {
    std::size_t name = 0;
    if (const int folder = HeldFolderOf(path, path, name); folder >= 0) {
      return Result(::unlinkat(folder, path.c_str() + name, 0));
    }
    return Result(::unlink(path.c_str()));
  }
  int Identify(const std::string& path, FileIdentity& identity) override {
    struct statx info {};
    if (const int error = Look(path, info); error != 0) return error;
    identity = {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino};
    return 0;
  }
  int HasExactName(const std::string& folder, const std::string& name, bool& found) override {
    found = false;
    DirectoryStream listing(folder);
    if (!listing) return errno;
    int error = 0;
    while (const dirent* entry = listing.Next(error)) {
      if (name == entry->d_name) {
        found = true;
        return 0;
      }
    }
    return error;
  }
  // A statx that asks for nothing has nothing to fetch, and the device comes
  // with it all the same: no round trip even to a share.
  int Device(const std::string& path, std::uint64_t& device) override {
    struct statx info {};
    std::size_t name = 0;
    int error = 0;
    if (const int folder = HeldFolderOf(path, path, name); folder >= 0) {
      error = Result(::statx(folder, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &info));
    } else {
      const Stepwise at = SplitLong(path);
      if (!at.folder) return errno;
      error = Result(::statx(at.folder.Get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, 0, &info));
    }
    if (error == 0) device = makedev(info.stx_dev_major, info.stx_dev_minor);
    return error;
  }

  // The held folder that holds `path`, and where its name begins in it; -1
  // when it lies in none.
  int HeldFolder(const std::string& path, std::size_t& name) {
    return HeldFolderOf(path, path, name);
  }

  // statx of the entry at `path` for its identity, relative to the held
  // folder where it lies in one.
  int Look(const std::string& path, struct statx& info) {
    std::size_t name = 0;
    if (const int folder = HeldFolderOf(path, path, name); folder >= 0) {
      return Result(::statx(folder, path.c_str() + name, kIdentityFlags, kIdentityMask, &info));
    }
    return StatxAt(path, info);
  }

 private:
  // The handle on the held folder that holds both paths, and where their
  // names begin in them; -1 when they lie in two folders or the folder
  // cannot be held.
  int HeldFolderOf(const std::string& from, const std::string& to, std::size_t& name) {
    if (!m_held) return -1;
    const std::string::size_type slash = from.rfind('/');
    if (slash == std::string::npos) return -1;
    name = slash + 1;
    if (name >= from.size() || to.size() <= name ||
        std::memcmp(to.data(), from.data(), name) != 0 ||
        std::memchr(to.data() + name, '/', to.size() - name) != nullptr) {
      return -1;
    }
    return m_held->RenameFolder(std::string_view(from).substr(0, slash == 0 ? 1 : slash));
  }

  HeldFolders* m_held;
};

}  // namespace

void PosixFileSystem::Rename(const std::string& from, const std::string& to,
                             const TemporaryNameNotice& notice) {
  // A rename changes the folders read so far.
  if (m_held) m_held->Forget();
  SystemRenameCalls calls(m_held.get());
  RenameWithoutReplacing(calls, from, to, notice, &m_noReplaceRefusals);
}

namespace {

FileKind KindOfMode(mode_t mode) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return FileKind::File;
    case S_IFDIR:
      return FileKind::Folder;
    case S_IFLNK:
      return FileKind::Link;
    default:
      return FileKind::Other;
  }
}

// File systems whose stamps never fall below one the kernel handed out
// before them: the kernel's fine-grained stamps raise a floor that its
// coarse ones keep to. (Before kernels had that floor, these stamped from
// the coarse clock, and a stamp read back from a file of ours is then that
// clock too.)
constexpr long kStampedTypes[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC, BTRFS_SUPER_MAGIC,
                                  TMPFS_MAGIC};
// Other file systems of this computer that keep birth times to the
// nanosecond, from the kernel's coarse clock.
constexpr long kTickedTypes[] = {F2FS_SUPER_MAGIC, 0xca451a4e /* bcachefs */, 0x2fc12fc1 /* zfs */,
                                 NILFS_SUPER_MAGIC};
constexpr long kRemoteTypes[] = {
    NFS_SUPER_MAGIC,       SMB_SUPER_MAGIC, 0xFF534D42 /* cifs */, 0xFE534D42 /* smb2 */,
    0x65735546 /* fuse */, V9FS_MAGIC,      CEPH_SUPER_MAGIC,      AFS_SUPER_MAGIC,
    CODA_SUPER_MAGIC,      0x6B414653 /* kafs */};
bool Among(long type, const auto& types) {
  for (const long known : types) {
    if (static_cast<unsigned long>(type) == static_cast<unsigned long>(known)) return true;
  }
  return false;
}

// The file system's handle of `name` in `dirFd` as bytes: its type, then
// the handle itself. Empty where the file system has no handles.
std::string HandleAt(int dirFd, const char* name, int flags) {
  alignas(file_handle) unsigned char room[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
  auto* handle = reinterpret_cast<file_handle*>(room);
  handle->handle_bytes = MAX_HANDLE_SZ;
  int mount = 0;
  if (::name_to_handle_at(dirFd, name, handle, &mount, flags) != 0) {
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EOVERFLOW) return {};
    throw FailureFromErrno(errno);
  }
  std::string bytes(sizeof handle->handle_type + handle->handle_bytes, '\0');
  std::memcpy(bytes.data(), &handle->handle_type, sizeof handle->handle_type);
  std::memcpy(bytes.data() + sizeof handle->handle_type, room + sizeof(file_handle),
              handle->handle_bytes);
  return bytes;
}

}  // namespace

FileLook PosixFileSystem::Look(const std::string& path) {
  struct statx info {};
  SystemRenameCalls calls(m_held.get());
  if (const int error = calls.Look(path, info); error != 0) throw FailureFromErrno(error);
  FileLook look;
  look.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  look.inode = info.stx_ino;
  look.kind = KindOfMode(info.stx_mode);
  if ((info.stx_mask & STATX_BTIME) != 0) {
    look.born =
        static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1'000'000'000 + info.stx_btime.tv_nsec;
  }
  return look;
}

DeviceFacts PosixFileSystem::FactsOfDevice(const std::string& folder) {
  DeviceFacts facts;
  const UniqueFd open(TooLong(folder) ? OpenFolderStepwise(folder).Release()
                                      : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!open) return facts;
  struct statx info {};
  struct statfs system {};
  const bool births =
      ::statx(open.Get(), "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_BTIME, &info) == 0 &&
      (info.stx_mask & STATX_BTIME) != 0;
  if (births && ::fstatfs(open.Get(), &system) == 0 && !Among(system.f_type, kRemoteTypes)) {
    facts.births = Among(system.f_type, kStampedTypes)  ? BirthClock::Stamped
                   : Among(system.f_type, kTickedTypes) ? BirthClock::Ticked
                                                        : BirthClock::Stepped;
  }
  try {
    facts.handles = !HandleAt(open.Get(), "", AT_EMPTY_PATH).empty();
  } catch (const Failure&) {
    facts.handles = false;
  }
  return facts;
}

std::string PosixFileSystem::Handle(const std::string& path) {
  std::size_t name = 0;
  SystemRenameCalls calls(m_held.get());
  if (const int folder = calls.HeldFolder(path, name); folder >= 0) {
    return HandleAt(folder, path.c_str() + name, 0);
  }
  if (TooLong(path)) {
    const Stepwise at = SplitLong(path);
    if (!at.folder) throw FailureFromErrno(errno);
    return HandleAt(at.folder.Get(), at.name.c_str(), 0);
  }
  return HandleAt(AT_FDCWD, path.c_str(), 0);
}

namespace {

std::int64_t Nanoseconds(std::int64_t seconds, std::int64_t nanoseconds) {
  return seconds * 1'000'000'000 + nanoseconds;
}

// A stamp the kernel gives a file of ours now: the ctime of a file in
// memory, changed after a look at it, which the kernel answers with a fine
// stamp and takes as the floor of every stamp after it. None when the
// kernel will not make such a file.
std::optional<std::int64_t> StampOfOwnFile() {
  const UniqueFd file(
      static_cast<int>(::syscall(SYS_memfd_create, "tessaline-stamp", MFD_CLOEXEC)));
  if (!file) return std::nullopt;
  struct statx info {};
  if (::statx(file.Get(), "", AT_EMPTY_PATH, STATX_CTIME, &info) != 0 ||
      ::fchmod(file.Get(), 0600) != 0 ||
      ::statx(file.Get(), "", AT_EMPTY_PATH, STATX_CTIME, &info) != 0 ||
      (info.stx_mask & STATX_CTIME) == 0) {
    return std::nullopt;
  }
  return Nanoseconds(info.stx_ctime.tv_sec, info.stx_ctime.tv_nsec);
}

}  // namespace

BirthBounds PosixFileSystem::BirthBoundsNow() {
  // The coarse clock as of its last tick: a file stamped from it after this
  // was stamped no earlier.
  timespec coarse{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &coarse);
  BirthBounds bounds;
  bounds.ticked = Nanoseconds(coarse.tv_sec, coarse.tv_nsec);
  bounds.stamped = StampOfOwnFile().value_or(bounds.ticked);
  return bounds;
}

FileIdentity PosixFileSystem::Identify(const std::string& path) {
  struct statx info {};
  SystemRenameCalls calls(m_held.get());
  if (const int error = calls.Look(path, info); error != 0) throw FailureFromErrno(error);
  // Microseconds since 1970 take 51 bits; the kind goes above them.
  std::uint64_t birth = static_cast<std::uint64_t>(info.stx_mode & S_IFMT) << 48;
  if ((info.stx_mask & STATX_BTIME) != 0) {
    birth |= (static_cast<std::uint64_t>(info.stx_btime.tv_sec) * 1'000'000 +
              info.stx_btime.tv_nsec / 1000) &
             ((std::uint64_t{1} << 52) - 1);
  }
  return {makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, birth};
}

}  // namespace tessaline::platform::posix
