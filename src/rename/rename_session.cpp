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

std::optional<std::string_view> RenameSession::PathFromRoot(std::string_view path,
                                                            std::string& out) {
  const std::string_view folder = platform::FolderOf(path);
  if (IsPlainAbsolute(folder) || folder == "/") {
    // Already as undo takes it: no look needed, however deep the folder.
    out.assign(path);
    return out;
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
    }
    m_lastRealFolder = real;
    if (real.empty()) m_realFolders.erase(m_lastFolder);
  }
  if (m_lastRealFolder.empty()) return std::nullopt;
  out.assign(m_lastRealFolder);
  platform::EndWithSeparator(out);
  out += platform::NameOf(path);
  return out;
}

bool RenameSession::Record(std::string_view path, std::string_view target,
                           const platform::FileLook& known) {
  const std::optional<journal::RecordedFile> file =
      m_identities.Of(platform::FolderOf(path), path, known);
  if (!file) return false;
  const std::optional<std::string_view> from = PathFromRoot(path, m_oldScratch);
  if (!from) {
    // Recorded any other way, the file could never be found by undo.
    m_journal->Cut(kNoRealFolder);
    return false;
  }
  m_newScratch.assign(*from, 0, NameStart(*from));
  m_newScratch += target.substr(NameStart(target));
  m_journal->Add(*file, *from, m_newScratch);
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
    m_recorded.push_back(StaysInFolder(rename.path, rename.target) && Recording() &&
                         Record(rename.path, rename.target, rename.known));
  }
  m_journal->WriteAhead();
}

void RenameSession::DropGroup() {
  if (m_journal) m_journal->Withdraw();
  m_group.Clear();
  m_recorded.clear();
  m_next = 0;
}

void RenameSession::Resumed() {
  m_identities.Forget();
  DropGroup();
}

void RenameSession::Rename(const std::string& path, const std::string& target) {
  bool recorded = false;
  try {
    if (!StaysInFolder(path, target)) {
      throw platform::Failure(platform::kErrBadFileName, platform::kBadFileNameDescription);
    }
    const bool next = m_next < m_recorded.size() && m_group.At(2 * m_next) == path &&
                      m_group.At(2 * m_next + 1) == target;
    if (next && m_recorded[m_next]) {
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
      std::string fromRoot;
      if (const auto real = PathFromRoot(temporary, fromRoot)) m_journal->Temporary(*real);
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
