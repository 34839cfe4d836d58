#include "platform/posix/posix_journal_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/failure.h"
#include "platform/posix/base_folders.h"
#include "platform/posix/directory_stream.h"
#include "platform/posix/posix_failure.h"

namespace tessaline::platform::posix {

namespace {

constexpr char kFolderName[] = "/tessaline-works";
// A run of a million files writes a few tens of megabytes; anything this
// large was not written by a run and is not read.
constexpr off_t kLargestJournal = off_t{1} << 30;

Failure Untrusted(const std::string& path, const std::string& why) {
  return Failure(kErrPermissionDenied,
                 path + ": " + why + "; Tessaline Works does not use journals it cannot trust");
}

// Whoever may write a journal may make an undo rename any file its owner
// can: only the user's own, unshared folders and files are used.
void CheckOwn(const struct stat& info, const std::string& path, const char* what) {
  if (info.st_uid != ::geteuid())
    throw Untrusted(path, std::string(what) + " belongs to another user");
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw Untrusted(path, std::string("other users may change ") + what);
  }
}

Failure FailureAt(const std::string& path, int error) {
  const Failure failure = FailureFromErrno(error);
  return Failure(failure.Number(), path + ": " + failure.Description());
}

void WriteAllAt(int fd, std::string_view bytes, off_t at, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), at);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FailureAt(path, errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    at += written;
  }
}

std::string ReadAllAt(int fd, off_t at, std::size_t count, const std::string& path) {
  std::string bytes(count, '\0');
  std::size_t got = 0;
  while (got < count) {
    const ssize_t n = ::pread(fd, bytes.data() + got, count - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FailureAt(path, errno);
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return bytes;
}

// Records are written with pwrite(2): the bytes are the kernel's once the
// call returns, and a file another process cuts short costs the run nothing
// worse than a failed write.
class PosixJournalFile : public JournalFile {
 public:
  PosixJournalFile(UniqueFd fd, UniqueFd folder, std::string path, off_t used)
      : m_fd(std::move(fd)), m_folder(std::move(folder)), m_path(std::move(path)), m_used(used) {}

  void Write(std::string_view bytes) override {
    WriteAllAt(m_fd.Get(), bytes, m_used, m_path);
    m_used += static_cast<off_t>(bytes.size());
  }

  void Sync() override {
    if (::fdatasync(m_fd.Get()) != 0) throw FailureAt(m_path, errno);
    if (!m_folder) return;
    // The journal's own name has to reach the disk too, once.
    if (::fsync(m_folder.Get()) != 0) throw FailureAt(m_path, errno);
    m_folder.Reset();
  }

 private:
  UniqueFd m_fd;
  UniqueFd m_folder;
  std::string m_path;
  off_t m_used;
};

class PosixHeldJournal : public HeldJournal {
 public:
  PosixHeldJournal(UniqueFd fd, std::string bytes, std::string path)
      : m_fd(std::move(fd)), m_bytes(std::move(bytes)), m_path(std::move(path)) {}

  const std::string& Bytes() const override { return m_bytes; }

  void ReplaceTail(std::uint64_t length, std::string_view bytes) override {
    if (::ftruncate(m_fd.Get(), static_cast<off_t>(length)) != 0) throw FailureAt(m_path, errno);
    WriteAllAt(m_fd.Get(), bytes, static_cast<off_t>(length), m_path);
    if (::fdatasync(m_fd.Get()) != 0) throw FailureAt(m_path, errno);
    m_bytes.resize(length);
    m_bytes += bytes;
  }

 private:
  UniqueFd m_fd;
  std::string m_bytes;
  std::string m_path;
};

// Takes the journal's lock, or says that a run still holds it.
void Lock(int fd, bool wait, const std::string& path) {
  while (::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) throw Failure(kErrBusy, path + ": held by a run that is still going");
    throw FailureAt(path, errno);
  }
}

}  // namespace

std::chrono::steady_clock::time_point CoarseNow() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return std::chrono::steady_clock::now();
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

std::string DefaultJournalFolder() {
  const std::string state = BaseFolder("XDG_STATE_HOME", "/.local/state");
  return state.empty() ? state : state + kFolderName;
}

UniqueFd PosixJournalStore::OpenFolder(bool make) const {
  if (m_folder.empty()) throw Failure(kErrPathNotFound, "No folder for the journals is known");
  if (make) {
    // Every missing folder on the way is the user's own, as the base
    // directory rules ask.
    for (std::string::size_type slash = m_folder.find('/', 1);;
         slash = m_folder.find('/', slash + 1)) {
      const std::string part = m_folder.substr(0, slash);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw FailureAt(part, errno);
      if (slash == std::string::npos) break;
    }
  }
  UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    if (errno == ENOENT && !make) return folder;
    if (errno == ELOOP || errno == ENOTDIR) {
      struct stat info {};
      if (::lstat(m_folder.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        throw Untrusted(m_folder, "the folder is a symbolic link");
      }
    }
    throw FailureAt(m_folder, errno);
  }
  struct stat info {};
  if (::fstat(folder.Get(), &info) != 0) throw FailureAt(m_folder, errno);
  CheckOwn(info, m_folder, "the folder");
  return folder;
}

UniqueFd PosixJournalStore::OpenJournal(int folder, const std::string& name, int access) const {
  const std::string path = PathOf(name);
  // Looked at before it is opened: opening a device or a FIFO can block or
  // do something of its own.
  struct stat before {};
  if (::fstatat(folder, name.c_str(), &before, AT_SYMLINK_NOFOLLOW) != 0) {
    throw FailureAt(path, errno);
  }
  if (!S_ISREG(before.st_mode)) throw Untrusted(path, "not a plain file");
  UniqueFd fd(::openat(folder, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) throw FailureAt(path, errno);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw FailureAt(path, errno);
  if (!S_ISREG(info.st_mode) || info.st_ino != before.st_ino || info.st_dev != before.st_dev) {
    throw Untrusted(path, "not a plain file");
  }
  CheckOwn(info, path, "the journal");
  if (info.st_size > kLargestJournal) throw Untrusted(path, "too large to be a journal");
  return fd;
}

std::vector<JournalListing> PosixJournalStore::List() {
  std::vector<JournalListing> journals;
  UniqueFd folder = OpenFolder(false);
  if (!folder) return journals;
  const int listed = ::dup(folder.Get());
  if (listed < 0) throw FailureAt(m_folder, errno);
  DirectoryStream entries(listed);
  if (!entries) throw FailureAt(m_folder, errno);
  int error = 0;
  while (const dirent* entry = entries.Next(error)) {
    if (entry->d_name[0] == '.') continue;
    JournalListing journal{entry->d_name, {}};
    struct stat info {};
    if (::fstatat(folder.Get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
      journal.modified = std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec);
    }
    journals.push_back(std::move(journal));
  }
  if (error != 0) throw FailureAt(m_folder, error);
  return journals;
}

std::unique_ptr<JournalFile> PosixJournalStore::Create(const std::string& name,
                                                       std::string_view header) {
  UniqueFd folder = OpenFolder(true);
  const std::string path = PathOf(name);
  // Made nameless, locked and given its header before it gets its name, so
  // that no undo ever meets it half made.
  UniqueFd fd(::openat(folder.Get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd) {
    Lock(fd.Get(), true, path);
    WriteAllAt(fd.Get(), header, 0, path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd.Get());
    if (::linkat(AT_FDCWD, self.c_str(), folder.Get(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno != ENOENT) throw FailureAt(path, errno);
      fd.Reset();  // no /proc: made by name below
    }
  }
  if (!fd) {
    fd.Reset(::openat(folder.Get(), name.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) throw FailureAt(path, errno);
    Lock(fd.Get(), true, path);
    WriteAllAt(fd.Get(), header, 0, path);
  }
  return std::make_unique<PosixJournalFile>(std::move(fd), std::move(folder), path,
                                            static_cast<off_t>(header.size()));
}

std::unique_ptr<HeldJournal> PosixJournalStore::Open(const std::string& name) {
  UniqueFd folder = OpenFolder(false);
  if (!folder) throw FailureAt(PathOf(name), ENOENT);
  UniqueFd fd = OpenJournal(folder.Get(), name, O_RDWR);
  Lock(fd.Get(), false, PathOf(name));
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw FailureAt(PathOf(name), errno);
  std::string bytes = ReadAllAt(fd.Get(), 0, static_cast<std::size_t>(info.st_size), PathOf(name));
  return std::make_unique<PosixHeldJournal>(std::move(fd), std::move(bytes), PathOf(name));
}

std::string PosixJournalStore::ReadEnd(const std::string& name, std::size_t count) {
  UniqueFd folder = OpenFolder(false);
  if (!folder) throw FailureAt(PathOf(name), ENOENT);
  const UniqueFd fd = OpenJournal(folder.Get(), name, O_RDONLY);
  struct stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw FailureAt(PathOf(name), errno);
  const auto size = static_cast<std::size_t>(info.st_size);
  const std::size_t start = size > count ? size - count : 0;
  return ReadAllAt(fd.Get(), static_cast<off_t>(start), size - start, PathOf(name));
}

void PosixJournalStore::Remove(const std::string& name) {
  UniqueFd folder = OpenFolder(false);
  if (!folder) return;
  if (::unlinkat(folder.Get(), name.c_str(), 0) != 0) throw FailureAt(PathOf(name), errno);
}

}  // namespace tessaline::platform::posix
