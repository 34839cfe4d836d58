#include "platform/posix/posix_journal_store.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/failure.h"
#include "platform/posix/directory_stream.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/unique_fd.h"

namespace tessaline::platform::posix {

namespace {

constexpr char kFolderName[] = "/tessaline-works";

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw FailureFromErrno(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Records go into a shared mapping of the file: a copy into the page cache,
// which a killed process leaves behind as surely as a write(2), at a fraction
// of a system call's cost per record. The file is reserved ahead in growing
// steps, so that no page of the mapping can find the disk full; the reserve
// reads as zeros, which end the journal like any torn tail, and is cut off
// when the journal is closed.
class PosixJournalFile : public JournalFile {
 public:
  PosixJournalFile(int fd, std::string folder) : m_fd(fd), m_folder(std::move(folder)) {}
  ~PosixJournalFile() override {
    if (m_map) ::munmap(m_map, m_size);
    // Only the reserve goes, unless Finish took it already. A failure here
    // costs nothing but room: should the reserve stay, a reader stops at it
    // as at any torn tail.
    if (m_size != m_used && ::ftruncate(m_fd.Get(), static_cast<off_t>(m_used)) != 0) return;
  }
  PosixJournalFile(const PosixJournalFile&) = delete;
  PosixJournalFile& operator=(const PosixJournalFile&) = delete;

  // The reserve's ready pages wait to be written out like the records; cut
  // off before the sync, they never are.
  void Finish() override {
    if (m_map) ::munmap(m_map, m_size);
    m_map = nullptr;
    if (::ftruncate(m_fd.Get(), static_cast<off_t>(m_used)) != 0) throw FailureFromErrno(errno);
    m_size = m_used;
    Sync();
  }

  void Write(std::string_view bytes) override {
    if (bytes.empty()) return;
    if (m_used + bytes.size() > m_ready) MakeReady(m_used + bytes.size());
    std::memcpy(static_cast<char*>(m_map) + m_used, bytes.data(), bytes.size());
    m_used += bytes.size();
  }

  void Sync() override {
    if (m_map && ::msync(m_map, m_size, MS_SYNC) != 0) throw FailureFromErrno(errno);
    if (::fdatasync(m_fd.Get()) != 0) throw FailureFromErrno(errno);
    if (m_folderSynced) return;
    // The journal's own name has to reach the disk too, once.
    const UniqueFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0 || ::fsync(folder.Get()) != 0) throw FailureFromErrno(errno);
    m_folderSynced = true;
  }

 private:
  static constexpr std::size_t kFirstReserve = std::size_t{1} << 20;
  // How much of the reserve ahead of the records is made ready at a time.
  // A page made ready is dirty from then on, and each sync of a long run
  // writes it out, zeros and all; the next record in it then costs a fault
  // again. So only the stretch the next records will fill soon is readied.
  static constexpr std::size_t kReadyAhead = std::size_t{1} << 20;

  // Pages made ready for writing in one call. Left to the first write of
  // each, a page costs a fault of its own, which on a virtual machine that
  // traps every fault is dearer than the record; an older kernel without
  // the call just leaves the pages to their faults.
  static void Populate(char* start, std::size_t length) {
#ifdef MADV_POPULATE_WRITE
    ::madvise(start, length, MADV_POPULATE_WRITE);
#else
    (void)start;
    (void)length;
#endif
  }

  static std::size_t Page() {
    static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
  }
  static std::size_t ToPage(std::size_t bytes) { return (bytes + Page() - 1) / Page() * Page(); }

  // m_ready stays on a page boundary, where madvise has to start.
  void MakeReady(std::size_t needed) {
    if (needed > m_size) Grow(needed);
    const std::size_t ready = std::min(ToPage(std::max(needed, m_ready + kReadyAhead)), m_size);
    Populate(static_cast<char*>(m_map) + m_ready, ready - m_ready);
    m_ready = ready;
  }

  void Grow(std::size_t needed) {
    std::size_t size = m_size ? m_size : kFirstReserve;
    while (size < needed) size *= 2;
    const int error = ::posix_fallocate(m_fd.Get(), 0, static_cast<off_t>(size));
    if (error != 0) throw FailureFromErrno(error);
    if (m_map) ::munmap(m_map, m_size);
    m_map = nullptr;
    void* map = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd.Get(), 0);
    if (map == MAP_FAILED) throw FailureFromErrno(errno);
    m_map = map;
    m_size = size;
    // The pages readied in the old mapping are not mapped in this one, and
    // the records' last page is written again.
    m_ready = m_used / Page() * Page();
  }

  UniqueFd m_fd;
  std::string m_folder;
  void* m_map = nullptr;
  std::size_t m_size = 0;
  std::size_t m_used = 0;
  std::size_t m_ready = 0;  // the start of the mapping that is ready for writing
  bool m_folderSynced = false;
};

}  // namespace

std::chrono::steady_clock::time_point CoarseNow() {
  timespec now{};
  if (::clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0) return std::chrono::steady_clock::now();
  return std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

std::string DefaultJournalFolder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + kFolderName;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state" + kFolderName;
  return {};
}

void PosixJournalStore::MakeFolder() const {
  if (m_folder.empty()) throw Failure(kErrPathNotFound, "No folder for the journals is known");
  // Every missing folder on the way is the user's own, as the base
  // directory rules ask.
  for (std::string::size_type slash = m_folder.find('/', 1);;
       slash = m_folder.find('/', slash + 1)) {
    const std::string part = m_folder.substr(0, slash);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) throw FailureFromErrno(errno);
    if (slash == std::string::npos) break;
  }
}

std::vector<std::string> PosixJournalStore::List() {
  std::vector<std::string> names;
  DirectoryStream folder(m_folder);
  if (!folder) {
    if (errno == ENOENT) return names;
    throw FailureFromErrno(errno);
  }
  int error = 0;
  while (const dirent* entry = folder.Next(error)) {
    if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
  }
  if (error != 0) throw FailureFromErrno(error);
  return names;
}

std::unique_ptr<JournalFile> PosixJournalStore::Create(const std::string& name) {
  MakeFolder();
  const int fd = ::open(PathOf(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw FailureFromErrno(errno);
  return std::make_unique<PosixJournalFile>(fd, m_folder);
}

std::string PosixJournalStore::Read(const std::string& name) {
  const UniqueFd fd(::open(PathOf(name).c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FailureFromErrno(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FailureFromErrno(errno);
    }
    if (got == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

void PosixJournalStore::ReplaceTail(const std::string& name, std::uint64_t length,
                                    std::string_view bytes) {
  const UniqueFd fd(::open(PathOf(name).c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw FailureFromErrno(errno);
  if (::ftruncate(fd.Get(), static_cast<off_t>(length)) != 0 ||
      ::lseek(fd.Get(), static_cast<off_t>(length), SEEK_SET) < 0) {
    throw FailureFromErrno(errno);
  }
  WriteAll(fd.Get(), bytes);
  if (::fdatasync(fd.Get()) != 0) throw FailureFromErrno(errno);
}

void PosixJournalStore::Remove(const std::string& name) {
  if (::unlink(PathOf(name).c_str()) != 0) throw FailureFromErrno(errno);
}

}  // namespace tessaline::platform::posix
