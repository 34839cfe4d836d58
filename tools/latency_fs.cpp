// A FUSE file system that passes every request on to a backing folder after
// a pause, as a network share answers: each request the kernel sends costs a
// round trip. It counts the requests by kind and writes the counts to a file
// when it is sent SIGUSR1 and when it is unmounted, so that a benchmark can
// tell how many round trips a program's work costs.
//
// Like the shares the benchmark stands for (NFS, SMB), it refuses renames
// with flags (RENAME_NOREPLACE) with EINVAL. Entries and attributes are not
// cached by the kernel unless asked, so every look reaches the file system.
//
//   latency_fs [--delay-us N] [--cache-seconds S] BACKING MOUNTPOINT COUNTS
//
// It stays in the foreground; unmount with `fusermount3 -u MOUNTPOINT`.

#define FUSE_USE_VERSION 34

#include <dirent.h>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

enum Kind : std::size_t {
  kLookup,
  kForget,
  kGetattr,
  kSetattr,
  kReadlink,
  kMknod,
  kMkdir,
  kUnlink,
  kRmdir,
  kSymlink,
  kRename,
  kLink,
  kOpen,
  kRead,
  kWrite,
  kFlush,
  kRelease,
  kFsync,
  kOpendir,
  kReaddir,
  kReleasedir,
  kStatfs,
  kCreate,
  kKinds
};

constexpr std::array<const char*, kKinds> kKindNames = {
    "lookup",  "forget",  "getattr", "setattr", "readlink",   "mknod",  "mkdir", "unlink",
    "rmdir",   "symlink", "rename",  "link",    "open",       "read",   "write", "flush",
    "release", "fsync",   "opendir", "readdir", "releasedir", "statfs", "create"};

std::array<std::atomic<std::uint64_t>, kKinds> g_counts{};
long g_delayMicroseconds = 1000;
double g_cacheSeconds = 0;
// Where the counts go, and the name they are first written under: the file
// appears whole, by a rename, so a reader never sees half of it.
char g_countsPath[4096];
char g_countsTemporary[4200];

// Called from a signal handler too: nothing but write(2) and plain stores.
void AppendNumber(char*& out, std::uint64_t value) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
}

void DumpCounts() {
  char text[2048];
  char* out = text;
  for (std::size_t kind = 0; kind < kKinds; ++kind) {
    for (const char* c = kKindNames[kind]; *c != '\0'; ++c) *out++ = *c;
    *out++ = ' ';
    AppendNumber(out, g_counts[kind].load());
    *out++ = '\n';
  }
  const int fd = ::open(g_countsTemporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const ssize_t written = ::write(fd, text, static_cast<std::size_t>(out - text));
  ::close(fd);
  if (written == out - text) ::rename(g_countsTemporary, g_countsPath);
}

void OnDumpSignal(int) {
  const int saved = errno;
  DumpCounts();
  errno = saved;
}

// A pause for the round trip, then the request counted.
void Arrive(Kind kind) {
  g_counts[kind].fetch_add(1);
  if (kind == kForget || g_delayMicroseconds <= 0) return;
  timespec pause{g_delayMicroseconds / 1'000'000, (g_delayMicroseconds % 1'000'000) * 1000};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

// One inode the kernel knows, held by an O_PATH handle on the backing file.
struct Node {
  int fd = -1;
  dev_t device = 0;
  ino_t inode = 0;
  std::uint64_t lookups = 0;
};

std::mutex g_nodesLock;
std::map<std::pair<dev_t, ino_t>, Node*> g_nodes;
Node g_root;

Node& NodeOf(fuse_ino_t ino) {
  return ino == FUSE_ROOT_ID ? g_root : *reinterpret_cast<Node*>(static_cast<std::uintptr_t>(ino));
}
int FdOf(fuse_ino_t ino) { return NodeOf(ino).fd; }

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Fills `entry` for the backing entry `name` of `parent`, known to the
// kernel from now on; 0 or an errno value.
int Enter(fuse_ino_t parent, const char* name, fuse_entry_param& entry) {
  std::memset(&entry, 0, sizeof entry);
  entry.attr_timeout = g_cacheSeconds;
  entry.entry_timeout = g_cacheSeconds;
  const int fd = ::openat(FdOf(parent), name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  if (::fstatat(fd, "", &entry.attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    const int error = errno;
    ::close(fd);
    return error;
  }
  const std::lock_guard<std::mutex> lock(g_nodesLock);
  Node*& node = g_nodes[{entry.attr.st_dev, entry.attr.st_ino}];
  if (node) {
    ::close(fd);
  } else {
    node = new Node{fd, entry.attr.st_dev, entry.attr.st_ino, 0};
  }
  ++node->lookups;
  entry.ino = static_cast<fuse_ino_t>(reinterpret_cast<std::uintptr_t>(node));
  return 0;
}

void ReplyEntry(fuse_req_t req, fuse_ino_t parent, const char* name) {
  fuse_entry_param entry;
  if (const int error = Enter(parent, name, entry); error != 0) {
    fuse_reply_err(req, error);
  } else {
    fuse_reply_entry(req, &entry);
  }
}

void Forget(fuse_ino_t ino, std::uint64_t count) {
  if (ino == FUSE_ROOT_ID) return;
  Node& node = NodeOf(ino);
  const std::lock_guard<std::mutex> lock(g_nodesLock);
  node.lookups -= std::min(node.lookups, count);
  if (node.lookups != 0) return;
  g_nodes.erase({node.device, node.inode});
  ::close(node.fd);
  delete &node;
}

void ReplyAttributes(fuse_req_t req, fuse_ino_t ino) {
  struct stat attr {};
  if (::fstatat(FdOf(ino), "", &attr, AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW) != 0) {
    fuse_reply_err(req, errno);
  } else {
    fuse_reply_attr(req, &attr, g_cacheSeconds);
  }
}

void ReplyResult(fuse_req_t req, int result) { fuse_reply_err(req, result == 0 ? 0 : errno); }

void OpLookup(fuse_req_t req, fuse_ino_t parent, const char* name) {
  Arrive(kLookup);
  ReplyEntry(req, parent, name);
}

void OpForget(fuse_req_t req, fuse_ino_t ino, std::uint64_t count) {
  Arrive(kForget);
  Forget(ino, count);
  fuse_reply_none(req);
}

void OpForgetMulti(fuse_req_t req, std::size_t count, fuse_forget_data* forgets) {
  for (std::size_t i = 0; i < count; ++i) {
    Arrive(kForget);
    Forget(forgets[i].ino, forgets[i].nlookup);
  }
  fuse_reply_none(req);
}

void OpGetattr(fuse_req_t req, fuse_ino_t ino, fuse_file_info*) {
  Arrive(kGetattr);
  ReplyAttributes(req, ino);
}

void OpSetattr(fuse_req_t req, fuse_ino_t ino, struct stat* attr, int set, fuse_file_info* fi) {
  Arrive(kSetattr);
  const std::string path = ProcPath(FdOf(ino));
  int result = 0;
  if ((set & FUSE_SET_ATTR_MODE) != 0) result = ::chmod(path.c_str(), attr->st_mode);
  if (result == 0 && (set & FUSE_SET_ATTR_SIZE) != 0) {
    result = fi ? ::ftruncate(static_cast<int>(fi->fh), attr->st_size)
                : ::truncate(path.c_str(), attr->st_size);
  }
  if (result == 0 && (set & (FUSE_SET_ATTR_ATIME | FUSE_SET_ATTR_MTIME)) != 0) {
    timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    if ((set & FUSE_SET_ATTR_ATIME_NOW) != 0) {
      times[0].tv_nsec = UTIME_NOW;
    } else if ((set & FUSE_SET_ATTR_ATIME) != 0) {
      times[0] = attr->st_atim;
    }
    if ((set & FUSE_SET_ATTR_MTIME_NOW) != 0) {
      times[1].tv_nsec = UTIME_NOW;
    } else if ((set & FUSE_SET_ATTR_MTIME) != 0) {
      times[1] = attr->st_mtim;
    }
    result = ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
  if (result != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ReplyAttributes(req, ino);
}

void OpReadlink(fuse_req_t req, fuse_ino_t ino) {
  Arrive(kReadlink);
  char target[PATH_MAX + 1];
  const ssize_t length = ::readlinkat(FdOf(ino), "", target, PATH_MAX);
  if (length < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  target[length] = '\0';
  fuse_reply_readlink(req, target);
}

void OpMknod(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode, dev_t device) {
  Arrive(kMknod);
  if (::mknodat(FdOf(parent), name, mode, device) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ReplyEntry(req, parent, name);
}

void OpMkdir(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode) {
  Arrive(kMkdir);
  if (::mkdirat(FdOf(parent), name, mode) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ReplyEntry(req, parent, name);
}

void OpSymlink(fuse_req_t req, const char* target, fuse_ino_t parent, const char* name) {
  Arrive(kSymlink);
  if (::symlinkat(target, FdOf(parent), name) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  ReplyEntry(req, parent, name);
}

void OpUnlink(fuse_req_t req, fuse_ino_t parent, const char* name) {
  Arrive(kUnlink);
  ReplyResult(req, ::unlinkat(FdOf(parent), name, 0));
}

void OpRmdir(fuse_req_t req, fuse_ino_t parent, const char* name) {
  Arrive(kRmdir);
  ReplyResult(req, ::unlinkat(FdOf(parent), name, AT_REMOVEDIR));
}

void OpRename(fuse_req_t req, fuse_ino_t parent, const char* name, fuse_ino_t newParent,
              const char* newName, unsigned int flags) {
  Arrive(kRename);
  if (flags != 0) {
    fuse_reply_err(req, EINVAL);
    return;
  }
  ReplyResult(req, ::renameat(FdOf(parent), name, FdOf(newParent), newName));
}

void OpLink(fuse_req_t req, fuse_ino_t ino, fuse_ino_t newParent, const char* newName) {
  Arrive(kLink);
  if (::linkat(AT_FDCWD, ProcPath(FdOf(ino)).c_str(), FdOf(newParent), newName,
               AT_SYMLINK_FOLLOW) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_entry_param entry;
  std::memset(&entry, 0, sizeof entry);
  // The new name leads to the node the kernel already knows.
  if (const int error = Enter(newParent, newName, entry); error != 0) {
    fuse_reply_err(req, error);
    return;
  }
  fuse_reply_entry(req, &entry);
}

void OpOpen(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  Arrive(kOpen);
  const int fd = ::open(ProcPath(FdOf(ino)).c_str(), (fi->flags & ~O_NOFOLLOW) | O_CLOEXEC);
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fi->fh = static_cast<std::uint64_t>(fd);
  fuse_reply_open(req, fi);
}

void OpCreate(fuse_req_t req, fuse_ino_t parent, const char* name, mode_t mode,
              fuse_file_info* fi) {
  Arrive(kCreate);
  const int fd = ::openat(FdOf(parent), name, (fi->flags | O_CREAT) & ~O_NOFOLLOW, mode);
  if (fd < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_entry_param entry;
  if (const int error = Enter(parent, name, entry); error != 0) {
    ::close(fd);
    fuse_reply_err(req, error);
    return;
  }
  fi->fh = static_cast<std::uint64_t>(fd);
  fuse_reply_create(req, &entry, fi);
}

void OpRead(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* fi) {
  Arrive(kRead);
  std::string buffer(size, '\0');
  const ssize_t got = ::pread(static_cast<int>(fi->fh), buffer.data(), size, offset);
  if (got < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_reply_buf(req, buffer.data(), static_cast<std::size_t>(got));
}

void OpWrite(fuse_req_t req, fuse_ino_t, const char* data, std::size_t size, off_t offset,
             fuse_file_info* fi) {
  Arrive(kWrite);
  const ssize_t put = ::pwrite(static_cast<int>(fi->fh), data, size, offset);
  if (put < 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_reply_write(req, static_cast<std::size_t>(put));
}

void OpFlush(fuse_req_t req, fuse_ino_t, fuse_file_info*) {
  Arrive(kFlush);
  fuse_reply_err(req, 0);
}

void OpRelease(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
  Arrive(kRelease);
  ::close(static_cast<int>(fi->fh));
  fuse_reply_err(req, 0);
}

void OpFsync(fuse_req_t req, fuse_ino_t, int dataOnly, fuse_file_info* fi) {
  Arrive(kFsync);
  const int fd = static_cast<int>(fi->fh);
  ReplyResult(req, dataOnly != 0 ? ::fdatasync(fd) : ::fsync(fd));
}

// An open folder: the backing folder's stream, read as the kernel asks.
struct Listing {
  DIR* dir = nullptr;
};

void OpOpendir(fuse_req_t req, fuse_ino_t ino, fuse_file_info* fi) {
  Arrive(kOpendir);
  const int fd = ::openat(FdOf(ino), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
  if (!dir) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    fuse_reply_err(req, error);
    return;
  }
  fi->fh = reinterpret_cast<std::uintptr_t>(new Listing{dir});
  fuse_reply_open(req, fi);
}

void OpReaddir(fuse_req_t req, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* fi) {
  Arrive(kReaddir);
  Listing& listing = *reinterpret_cast<Listing*>(static_cast<std::uintptr_t>(fi->fh));
  std::string buffer(size, '\0');
  std::size_t used = 0;
  ::seekdir(listing.dir, offset);
  for (;;) {
    errno = 0;
    const long before = ::telldir(listing.dir);
    const dirent* entry = ::readdir(listing.dir);
    if (!entry) {
      if (errno != 0 && used == 0) {
        fuse_reply_err(req, errno);
        return;
      }
      break;
    }
    struct stat attr {};
    attr.st_ino = entry->d_ino;
    attr.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    const std::size_t needed = fuse_add_direntry(req, buffer.data() + used, size - used,
                                                 entry->d_name, &attr, entry->d_off);
    if (needed > size - used) {
      ::seekdir(listing.dir, before);
      break;
    }
    used += needed;
  }
  fuse_reply_buf(req, buffer.data(), used);
}

void OpReleasedir(fuse_req_t req, fuse_ino_t, fuse_file_info* fi) {
  Arrive(kReleasedir);
  Listing* listing = reinterpret_cast<Listing*>(static_cast<std::uintptr_t>(fi->fh));
  ::closedir(listing->dir);
  delete listing;
  fuse_reply_err(req, 0);
}

void OpStatfs(fuse_req_t req, fuse_ino_t ino) {
  Arrive(kStatfs);
  struct statvfs info {};
  if (::fstatvfs(FdOf(ino), &info) != 0) {
    fuse_reply_err(req, errno);
    return;
  }
  fuse_reply_statfs(req, &info);
}

void OpDestroy(void*) { DumpCounts(); }

int Usage() {
  std::fputs(
      "usage: latency_fs [--delay-us N] [--cache-seconds S] BACKING MOUNTPOINT COUNTS\n"
      "Passes every request to BACKING after N microseconds (default 1000), refuses\n"
      "RENAME_NOREPLACE with EINVAL, and writes the requests counted by kind to\n"
      "COUNTS on SIGUSR1 and when unmounted.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; at += 2) {
    if (std::strcmp(argv[at], "--delay-us") == 0) {
      g_delayMicroseconds = std::atol(argv[at + 1]);
    } else if (std::strcmp(argv[at], "--cache-seconds") == 0) {
      g_cacheSeconds = std::atof(argv[at + 1]);
    } else {
      return Usage();
    }
  }
  if (argc - at != 3) return Usage();
  const char* backing = argv[at];
  const char* mountPoint = argv[at + 1];
  const std::string counts = argv[at + 2];
  if (counts.size() + 16 > sizeof g_countsPath) return Usage();
  std::snprintf(g_countsPath, sizeof g_countsPath, "%s", counts.c_str());
  std::snprintf(g_countsTemporary, sizeof g_countsTemporary, "%s.writing", counts.c_str());

  g_root.fd = ::open(backing, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (g_root.fd < 0) {
    std::perror(backing);
    return 1;
  }

  fuse_lowlevel_ops ops{};
  ops.destroy = OpDestroy;
  ops.lookup = OpLookup;
  ops.forget = OpForget;
  ops.forget_multi = OpForgetMulti;
  ops.getattr = OpGetattr;
  ops.setattr = OpSetattr;
  ops.readlink = OpReadlink;
  ops.mknod = OpMknod;
  ops.mkdir = OpMkdir;
  ops.symlink = OpSymlink;
  ops.unlink = OpUnlink;
  ops.rmdir = OpRmdir;
  ops.rename = OpRename;
  ops.link = OpLink;
  ops.open = OpOpen;
  ops.create = OpCreate;
  ops.read = OpRead;
  ops.write = OpWrite;
  ops.flush = OpFlush;
  ops.release = OpRelease;
  ops.fsync = OpFsync;
  ops.opendir = OpOpendir;
  ops.readdir = OpReaddir;
  ops.releasedir = OpReleasedir;
  ops.statfs = OpStatfs;

  char program[] = "latency_fs";
  char optionFlag[] = "-o";
  char options[] = "fsname=latency_fs,subtype=latency_fs";
  char* fuseArgv[] = {program, optionFlag, options, nullptr};
  fuse_args args = FUSE_ARGS_INIT(3, fuseArgv);
  fuse_session* session = fuse_session_new(&args, &ops, sizeof ops, nullptr);
  if (!session) return 1;
  int status = 1;
  if (fuse_set_signal_handlers(session) == 0) {
    struct sigaction dump {};
    dump.sa_handler = OnDumpSignal;
    sigemptyset(&dump.sa_mask);
    dump.sa_flags = SA_RESTART;
    ::sigaction(SIGUSR1, &dump, nullptr);
    if (fuse_session_mount(session, mountPoint) == 0) {
      // One request at a time, as a program's own calls come.
      status = fuse_session_loop(session) == 0 ? 0 : 1;
      fuse_session_unmount(session);
    }
    fuse_remove_signal_handlers(session);
  }
  fuse_session_destroy(session);
  return status;
}
