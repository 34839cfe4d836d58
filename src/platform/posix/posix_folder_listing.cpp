#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/narrow_code.h"
#include "platform/posix/directory_stream.h"
#include "platform/posix/held_folders.h"
#include "platform/posix/posix_failure.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/wildcard_match.h"

namespace tessaline::platform::posix {

int HeldFolders::RenameFolder(std::string_view folder) {
  if (m_renameFd && folder == m_renameFolder) return m_renameFd.Get();
  m_renameFolder.assign(folder);
  m_renameFd.Reset(::open(m_renameFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return m_renameFd.Get();
}

const PathState* HeldFolders::KnownState(std::string_view path) const {
  const auto known = m_states.find(std::string(WithoutTrailingSeparators(path)));
  return known == m_states.end() ? nullptr : &known->second;
}

void HeldFolders::KeepState(std::string_view path, const PathState& state) {
  m_states.insert_or_assign(std::string(WithoutTrailingSeparators(path)), state);
}

PosixFileSystem::PosixFileSystem() = default;
PosixFileSystem::~PosixFileSystem() = default;

namespace {

bool IsDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

std::shared_ptr<const FolderReading> ReadFolder(const std::string& path) {
  auto reading = std::make_shared<FolderReading>();
  DirectoryStream entries(path);
  if (!entries) {
    reading->openError = errno;
    return reading;
  }
  int error = 0;
  while (const dirent* entry = entries.Next(error)) {
    if (IsDotOrDotDot(entry->d_name)) continue;
    reading->names.append(entry->d_name, std::strlen(entry->d_name) + 1);
    reading->types.push_back(entry->d_type);
    reading->inodes.push_back(entry->d_ino);
  }
  reading->readError = error;
  return reading;
}

// Looks at the entries of one folder, relative to the folder held open from
// the first look on, so that a look costs the same at any depth.
class EntryLooks {
 public:
  explicit EntryLooks(const std::string& folder) : m_folder(folder) {}
  EntryLooks(const EntryLooks&) = delete;
  EntryLooks& operator=(const EntryLooks&) = delete;

  // The folder held open, or -1 when it does not open.
  int Folder() {
    if (!m_opened) {
      m_fd.Reset(::open(m_folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
      m_opened = true;
    }
    return m_fd.Get();
  }

  // fstatat with `flags`; false when the look fails.
  bool Look(const char* name, struct stat& state, int flags) {
    if (Folder() >= 0) return ::fstatat(m_fd.Get(), name, &state, flags) == 0;
    std::string path = m_folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return ::fstatat(AT_FDCWD, path.c_str(), &state, flags) == 0;
  }

 private:
  const std::string& m_folder;
  UniqueFd m_fd;
  bool m_opened = false;
};

// Whether an entry leads to a folder, following links. The directory entry's
// type answers for everything but links and file systems that leave the type
// open, so most entries cost no extra call.
bool MayBeFolder(unsigned char type) {
  return type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN;
}

bool IsLink(EntryLooks& looks, const char* name, unsigned char type) {
  if (type != DT_UNKNOWN) return type == DT_LNK;
  struct stat own {};
  return looks.Look(name, own, AT_SYMLINK_NOFOLLOW) && S_ISLNK(own.st_mode);
}

}  // namespace

std::shared_ptr<const FolderReading> PosixFileSystem::Read(const std::string& folder) {
  if (!m_held) return ReadFolder(folder);
  std::shared_ptr<const FolderReading>& held =
      m_held->readings[std::string(WithoutTrailingSeparators(folder))];
  if (!held) held = ReadFolder(folder);
  return held;
}

void PosixFileSystem::HoldFolders(bool hold) {
  m_holds += hold ? 1 : -1;
  if (m_holds > 0 && !m_held) m_held = std::make_unique<HeldFolders>();
  if (m_holds <= 0) {
    m_holds = 0;
    m_held.reset();
  }
}

void PosixFileSystem::ListSubFolders(const std::string& path,
                                     const std::function<void(const SubFolder&)>& visit) {
  const std::shared_ptr<const FolderReading> reading = Read(path);
  if (reading->openError != 0) throw FailureFromErrno(reading->openError);
  EntryLooks looks(path);
  const std::string_view parent = WithoutTrailingSeparators(path);
  std::string child;
  reading->ForEach([&](const char* name, unsigned char type) {
    if (!MayBeFolder(type)) return;
    // While folders are held, a plain folder is looked at the way a look
    // at its path would, and that look is kept: the walk is about to ask
    // after each folder it lists.
    if (m_held && type == DT_DIR && looks.Folder() >= 0) {
      PathState state;
      try {
        state = ReadPathStateAt(looks.Folder(), name);
      } catch (const Failure&) {
        return;
      }
      if (!state.hasTarget || !S_ISDIR(state.target.mode)) return;
      child.assign(parent == "/" ? std::string_view() : parent);
      child += '/';
      child += name;
      m_held->KeepState(child, state);
      visit(SubFolder{name, {state.target.device, state.target.inode}, false});
      return;
    }
    // The folder's own identity, links and mount points followed, so that a
    // walk can tell when it has come back to a folder it is inside.
    struct stat target {};
    if (!looks.Look(name, target, 0) || !S_ISDIR(target.st_mode)) return;
    visit(SubFolder{
        name,
        {static_cast<std::uint64_t>(target.st_dev), static_cast<std::uint64_t>(target.st_ino)},
        IsLink(looks, name, type)});
  });
}

// One pass over the folder, no look at any entry: the bytes of each name are
// its exact spelling.
void PosixFileSystem::ListEntryNames(const std::string& folder,
                                     const std::function<void(const std::string&)>& visit) {
  const std::shared_ptr<const FolderReading> reading = Read(folder);
  if (reading->openError != 0) throw FailureFromErrno(reading->openError);
  std::string name;
  reading->ForEach([&](const char* entry, unsigned char) {
    name.assign(entry);
    visit(name);
  });
}

namespace {

FileKind KindOfType(unsigned char type) {
  switch (type) {
    case DT_REG:
      return FileKind::File;
    case DT_DIR:
      return FileKind::Folder;
    case DT_LNK:
      return FileKind::Link;
    case DT_UNKNOWN:
      return FileKind::Unknown;
    default:
      return FileKind::Other;
  }
}

}  // namespace

namespace {

// readdir(3) on a folder held open between the parts.
class PosixFolderReader : public FolderReader {
 public:
  explicit PosixFolderReader(const std::string& folder) : m_entries(folder) {
    if (!m_entries) throw FailureFromErrno(errno);
  }
  bool Read(std::size_t count,
            const std::function<void(std::string_view, EntryFacts)>& visit) override {
    int error = 0;
    while (count > 0) {
      const dirent* entry = m_entries.Next(error);
      if (!entry) return false;
      if (IsDotOrDotDot(entry->d_name)) continue;
      visit(entry->d_name, EntryFacts{entry->d_ino, KindOfType(entry->d_type)});
      --count;
    }
    return true;
  }

 private:
  DirectoryStream m_entries;
};

}  // namespace

std::unique_ptr<FolderReader> PosixFileSystem::ReadInParts(const std::string& folder) {
  return std::make_unique<PosixFolderReader>(folder);
}

void PosixFileSystem::ListEntries(
    const std::string& folder, const std::function<void(const std::string&, EntryFacts)>& visit) {
  const std::shared_ptr<const FolderReading> reading = Read(folder);
  if (reading->openError != 0) throw FailureFromErrno(reading->openError);
  std::string name;
  reading->ForEachWithInode([&](const char* entry, unsigned char type, std::uint64_t inode) {
    name.assign(entry);
    visit(name, EntryFacts{inode, KindOfType(type)});
  });
}

namespace {

// Calls `visit(type, name, target, wellFormed)` for each entry of `reading`
// that does not lead to a folder and matches `pattern`, names that are not
// UTF-8 only when `withIllFormed`. `target` is the followed state of a link
// or an entry of unknown type, or null where the entry's type made a look
// unnecessary or the look failed.
template <class Visit>
void ForEachMatchingFile(const FolderReading& reading, const std::string& folder,
                         const std::string& pattern, bool withIllFormed, Visit&& visit) {
  if (const int error = reading.openError; error != 0) {
    // A folder that is not there, or that may not be read, has no files to
    // show; anything else is a failure worth reporting.
    if (error == ENOENT || error == ENOTDIR || error == EACCES || error == EPERM) return;
    throw FailureFromErrno(error);
  }
  EntryLooks looks(folder);
  const WildcardPattern matcher(pattern);
  std::string name;
  reading.ForEach([&](const char* entry, unsigned char type) {
    if (type == DT_DIR) return;
    name.assign(entry);
    const bool wellFormed = IsWellFormed(name);
    if ((!wellFormed && !withIllFormed) || !matcher.Matches(name)) return;
    struct stat target {};
    bool looked = false;
    if (MayBeFolder(type)) {
      looked = looks.Look(entry, target, 0);
      if (looked && S_ISDIR(target.st_mode)) return;
    }
    visit(type, name, looked ? &target : nullptr, wellFormed);
  });
}

// The word's bits as AttributeWord sets them, from what the listing knows:
// the name tells "hidden"; a file that opens is never a folder, so it always
// carries "archive"; the entry's type tells "alias" except where it is
// unknown; and the state followed for a link or an unknown type tells
// "read-only", which for a plain file only a look at the file itself can.
//
// The directory entry's type is the open test: a regular file opens, and
// nothing else does. Only links and entries of unknown type need a look,
// which the listing has already taken. Nothing when the entry does not open.
std::optional<AttributeBounds> OpenableFileBounds(unsigned char type, const std::string& name,
                                                  const struct stat* target) {
  AttributeBounds bounds;
  bounds.surely = kAttrArchive;
  if (name.starts_with('.')) bounds.surely |= kAttrHidden;
  bounds.maybe = bounds.surely;
  if (!MayBeFolder(type)) {
    if (type != DT_REG) return std::nullopt;
    bounds.maybe |= kAttrReadOnly;
    return bounds;
  }
  if (!target || !S_ISREG(target->st_mode)) return std::nullopt;
  if ((target->st_mode & S_IWUSR) == 0) bounds.surely |= kAttrReadOnly;
  bounds.maybe = bounds.surely | kAttrAlias;
  if (type == DT_LNK) bounds.surely |= kAttrAlias;
  return bounds;
}

}  // namespace

void PosixFileSystem::ListOpenableFiles(
    const std::string& folder, const std::string& pattern,
    const std::function<void(const std::string&, AttributeBounds)>& visit,
    const std::function<void(const std::string&)>& leftOut) {
  ForEachMatchingFile(
      *Read(folder), folder, pattern, static_cast<bool>(leftOut),
      [&](unsigned char type, const std::string& name, const struct stat* target, bool wellFormed) {
        const auto bounds = OpenableFileBounds(type, name, target);
        if (!bounds) return;
        if (wellFormed) {
          visit(name, *bounds);
        } else {
          leftOut(name);
        }
      });
}

}  // namespace tessaline::platform::posix
