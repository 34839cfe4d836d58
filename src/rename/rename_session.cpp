#include "rename/rename_session.h"

#include <utility>

#include "platform/failure.h"
#include "platform/path_parts.h"
#include "rename/new_name.h"

namespace tessaline::rename {

namespace {

constexpr char kNoRealFolder[] = "the real folder of a renamed file could not be told";

// An absolute path whose every step is a plain name: a path from the root
// as undo accepts it.
bool IsPlainAbsolute(std::string_view path) {
  if (!path.starts_with('/')) return false;
  for (std::size_t start = 1; start <= path.size();) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    const std::string_view step = path.substr(start, slash - start);
    if (step.empty() || step == "." || step == "..") return false;
    start = slash + 1;
  }
  return true;
}

}  // namespace

RenameSession::RenameSession(const SessionPlace& place, journal::RunOrigin origin,
                             RenameObserver* observer)
    : m_place(place), m_observer(observer), m_identities(place.files, place.renamer) {
  if (!m_place.journals) return;
  journal::RunFacts run;
  // Read before anything is listed: a listing of this run may then vouch
  // for a file only if it was born before the run began.
  const platform::BirthBounds bounds = m_place.renamer.BirthBoundsNow();
  run.bornBefore = bounds.stamped;
  run.tickedBefore = bounds.ticked;
  run.started = bounds.stamped;
  run.origin = origin;
  auto tell = m_place.tell ? m_place.tell : [](const std::string&) {};
  m_journal = m_place.now ? std::make_unique<journal::JournalWriter>(*m_place.journals, run, tell,
                                                                     m_place.now)
                          : std::make_unique<journal::JournalWriter>(*m_place.journals, run, tell);
}

RenameSession::~RenameSession() {
  if (m_journal) m_journal->Finish();
}

std::optional<std::string_view> RenameSession::FolderFromRoot(std::string_view path,
                                                              std::size_t nameStart) {
  const std::string_view prefix = path.substr(0, nameStart);
  const std::string_view folder =
      nameStart == 0 ? std::string_view(".") : prefix.substr(0, nameStart == 1 ? 1 : nameStart - 1);
  // The files of a run come folder by folder: the last folder found plain
  // needs no second reading.
  if (folder == m_lastPlainFolder || IsPlainAbsolute(folder) || folder == "/") {
    // Already as undo takes it: no look needed, however deep the folder.
    if (folder != m_lastPlainFolder) m_lastPlainFolder.assign(folder);
    return prefix;
  }
  // A relative folder, or one with "." or ".." steps: its real place, as
  // the kernel resolves it (a ".." after a link leads out of the link's
  // target, not back to where the text says).
  if (folder != m_lastFolder || m_lastRealFolder.empty()) {
    m_lastFolder.assign(folder);
    std::string& real = m_realFolders[m_lastFolder];
    if (real.empty()) {
      try {
        real = m_place.files.RealLocation(m_lastFolder);
      } catch (const std::exception&) {
        real.clear();
      }
      if (!IsPlainAbsolute(real) && real != "/") real.clear();
      if (!real.empty()) platform::EndWithSeparator(real);
    }
    m_lastRealFolder = real;
    if (real.empty()) m_realFolders.erase(m_lastFolder);
  }
  if (m_lastRealFolder.empty()) return std::nullopt;
  return m_lastRealFolder;
}

bool RenameSession::Record(std::string_view path, std::string_view target,
                           const platform::FileLook& known) {
  const std::size_t nameStart = NameStart(path);
  const std::string_view folder =
      nameStart == 0 ? std::string_view(".") : path.substr(0, nameStart == 1 ? 1 : nameStart - 1);
  const std::optional<journal::RecordedFile> file = m_identities.Of(folder, path, known);
  if (!file) return false;
  const std::optional<std::string_view> root = FolderFromRoot(path, nameStart);
  if (!root) {
    // Recorded any other way, the file could never be found by undo.
    m_journal->Cut(kNoRealFolder);
    return false;
  }
  if (root->data() == path.data()) {
    // The path is as undo takes it, and so is the new path, which lies in
    // the same folder.
    m_journal->Add(*file, path, target);
    return true;
  }
  m_oldScratch.assign(*root);
  m_oldScratch += path.substr(nameStart);
  m_newScratch.assign(*root);
  m_newScratch += target.substr(nameStart);
  m_journal->Add(*file, m_oldScratch, m_newScratch);
  return true;
}

void RenameSession::Expect(const std::vector<Upcoming>& upcoming) {
  DropGroup();
  if (!Recording()) return;
  // Many files of one folder together are worth a listing of it.
  for (std::size_t i = 0; i < upcoming.size();) {
    const std::string_view folder = platform::FolderOf(upcoming[i].path);
    std::size_t end = i + 1;
    while (end < upcoming.size() && platform::FolderOf(upcoming[end].path) == folder) ++end;
    if (upcoming[i].known.kind == platform::FileKind::Unknown) {
      m_identities.Expect(folder, end - i);
    }
    i = end;
  }
  for (const Upcoming& rename : upcoming) {
    m_group.Add(rename.path);
    m_group.Add(rename.target);
    Expected state = Expected::Refused;
    if (StaysInFolder(rename.path, rename.target)) {
      state = Recording() && Record(rename.path, rename.target, rename.known)
                  ? Expected::Recorded
                  : Expected::Unrecorded;
    }
    m_expected.push_back(state);
  }
  m_journal->WriteAhead();
}

void RenameSession::DropGroup() {
  if (m_journal) m_journal->Withdraw();
  m_group.Clear();
  m_expected.clear();
  m_next = 0;
}

void RenameSession::Resumed() {
  m_identities.Forget();
  DropGroup();
}

void RenameSession::Rename(const std::string& path, const std::string& target) {
  bool recorded = false;
  try {
    const bool next = m_next < m_expected.size() && m_group.At(2 * m_next) == path &&
                      m_group.At(2 * m_next + 1) == target;
    const Expected state = next ? m_expected[m_next] : Expected::Unrecorded;
    if ((next && state == Expected::Refused) || (!next && !StaysInFolder(path, target))) {
      if (next) ++m_next;
      throw platform::Failure(platform::kErrBadFileName, platform::kBadFileNameDescription);
    }
    if (state == Expected::Recorded) {
      ++m_next;
      recorded = true;
    } else {
      // Not the rename expected, or one whose file could not be looked at
      // then: recorded by itself, after what was expected is withdrawn, so
      // that the journal's order stays the order of the renames.
      if (next) ++m_next;
      if (Recording()) {
        DropGroup();
        if (!Record(path, target, {})) {
          // A file that cannot be looked at cannot be renamed either; it
          // fails here as the rename would, before a record names it.
          m_place.renamer.Look(path);
        }
        if (Recording()) m_journal->WriteAhead();
        recorded = Recording() && m_journal->Waiting() > 0;
      }
    }
    m_place.renamer.Rename(path, target, [&](const std::string& temporary) {
      if (!recorded) return;
      const std::size_t nameStart = NameStart(temporary);
      if (const auto root = FolderFromRoot(temporary, nameStart)) {
        std::string fromRoot(*root);
        fromRoot += std::string_view(temporary).substr(nameStart);
        m_journal->Temporary(fromRoot);
      }
    });
  } catch (...) {
    const std::string reason = platform::DescribeCurrentException();
    if (recorded) m_journal->Failed(reason);
    if (m_observer) m_observer->Failed(path, reason);
    throw;
  }
  if (recorded) m_journal->Made();
  if (m_observer) m_observer->Renamed(path, target);
}

}  // namespace tessaline::rename
