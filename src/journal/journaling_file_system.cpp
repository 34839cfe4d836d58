#include "journal/journaling_file_system.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>
#include <vector>

#include "journal/journal_format.h"
#include "platform/failure.h"

namespace tessaline::journal {

namespace {

// The journal goes to the disk at least this often while a run goes on.
constexpr std::chrono::seconds kSyncInterval{1};
// Another program's run may take a number at the same moment.
constexpr int kCreateTries = 20;

std::string NoRecordText(const std::string& location, const std::string& description) {
  return "Tessaline Works could not keep a record of this run in " + location + " (" + description +
         "), so the run cannot be undone afterwards. The files are renamed all the same.";
}

std::string RecordCutText(const std::string& location, const std::string& description) {
  return "Tessaline Works could not go on keeping the record of this run in " + location + " (" +
         description +
         "). Undo Last Run will put back only the files renamed before this point; the files "
         "are renamed all the same.";
}

std::string PrunedText(const std::string& location, std::size_t runs) {
  return "Tessaline Works removed the records of " + std::to_string(runs) +
         (runs == 1 ? " older run" : " older runs") + " in " + location +
         " that had not been undone; they can no longer be undone.";
}

std::string JournalName(std::uint64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return std::string(kJournalPrefix) + digits;
}

}  // namespace

std::uint64_t JournalNumber(std::string_view name) {
  if (!name.starts_with(kJournalPrefix)) return 0;
  name.remove_prefix(kJournalPrefix.size());
  if (name.empty() || name.size() > 19 ||
      !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return 0;
  }
  std::uint64_t number = 0;
  std::from_chars(name.data(), name.data() + name.size(), number);
  return number <= kLastJournalNumber ? number : 0;
}

std::vector<platform::JournalListing> ListJournals(platform::JournalStore& store) {
  std::vector<std::pair<std::uint64_t, platform::JournalListing>> numbered;
  for (platform::JournalListing& journal : store.List()) {
    if (const std::uint64_t number = JournalNumber(journal.name)) {
      numbered.emplace_back(number, std::move(journal));
    }
  }
  std::sort(numbered.begin(), numbered.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<platform::JournalListing> journals;
  journals.reserve(numbered.size());
  for (auto& [number, journal] : numbered) journals.push_back(std::move(journal));
  return journals;
}

JournalingFileSystem::JournalingFileSystem(platform::Renamer& files, platform::JournalStore& store,
                                           std::function<void(const std::string&)> tell,
                                           std::function<Clock::time_point()> now)
    : m_files(files), m_store(store), m_tell(std::move(tell)), m_now(std::move(now)) {}

JournalingFileSystem::~JournalingFileSystem() = default;

void JournalingFileSystem::BeginRun(std::string workingFolder) {
  m_workingFolder = std::move(workingFolder);
  m_file.reset();
  m_pending.clear();
  m_recorded = 0;
  m_renamed = 0;
  m_state = State::Waiting;
}

void JournalingFileSystem::EndRun() {
  if (m_state == State::Recording && m_renamed == 0) {
    // Nothing to undo: a journal would only push a real run out.
    try {
      m_store.Remove(m_name);
    } catch (const std::exception&) {
      AppendMark(m_pending, RecordKind::End);
      WritePending(Flush::Finish);
    }
  } else if (m_state == State::Recording) {
    AppendMark(m_pending, RecordKind::End);
    WritePending(Flush::Finish);
  }
  m_file.reset();
  m_pending.clear();
  m_state = State::Idle;
}

void JournalingFileSystem::Rename(const std::string& from, const std::string& to,
                                  const platform::TemporaryNameNotice& notice) {
  if (m_state == State::Idle || m_state == State::Off) {
    m_files.Rename(from, to, notice);
    return;
  }
  // A file that cannot be looked at cannot be renamed either; it fails here
  // as the rename would, before a record names it.
  const platform::FileIdentity file = m_files.Identify(from);
  if (m_state == State::Waiting) Open();
  if (m_state != State::Recording) {
    m_files.Rename(from, to, notice);
    ++m_renamed;
    return;
  }
  const std::string_view recordedFrom = Recorded(from, m_fromScratch);
  if (m_recorded == 0) {
    AppendRename(m_pending, file, recordedFrom, Recorded(to, m_toScratch));
  } else {
    AppendRenameAfter(m_pending, file, m_lastRecordedFrom, recordedFrom, Recorded(to, m_toScratch));
  }
  m_lastRecordedFrom.assign(recordedFrom);
  WritePending(m_now() - m_lastSync >= kSyncInterval ? Flush::Sync : Flush::None);
  if (m_state == State::Recording) ++m_recorded;
  try {
    m_files.Rename(from, to, [&](const std::string& temporary) {
      if (m_state == State::Recording) {
        AppendTemporary(m_pending, Recorded(temporary, m_fromScratch));
        WritePending(Flush::None);
      }
      if (notice) notice(temporary);
    });
  } catch (...) {
    if (m_state == State::Recording) {
      AppendMark(m_pending, RecordKind::Failed);
      WritePending(Flush::None);
    }
    throw;
  }
  ++m_renamed;
}

std::string_view JournalingFileSystem::Recorded(const std::string& path,
                                                std::string& scratch) const {
  if (m_workingFolder.empty() || path.starts_with('/')) return path;
  scratch.assign(m_workingFolder);
  if (!scratch.ends_with('/')) scratch += '/';
  scratch += path;
  return scratch;
}

void JournalingFileSystem::Open() {
  try {
    const std::vector<platform::JournalListing> journals = ListJournals(m_store);
    std::uint64_t next = journals.empty() ? 1 : JournalNumber(journals.front().name) + 1;
    Prune(journals);
    for (int attempt = 1;; ++attempt, ++next) {
      if (next > kLastJournalNumber) {
        throw platform::Failure(platform::kErrOther,
                                "the journal numbers are used up; remove the journals there");
      }
      try {
        m_name = JournalName(next);
        m_file = m_store.Create(m_name, kJournalHeader);
        break;
      } catch (const platform::Failure& failure) {
        if (failure.Number() != platform::kErrFileExists || attempt == kCreateTries) throw;
      }
    }
  } catch (const std::exception& error) {
    GiveUp(error);
    return;
  }
  m_state = State::Recording;
  m_lastSync = m_now();
}

// Beyond the newest few, a journal goes when it is old, and any journal
// beyond the most kept; the user hears once when a run that was never
// undone goes with them. A journal that will not go only takes up room; it
// is tried again at the next run.
void JournalingFileSystem::Prune(const std::vector<platform::JournalListing>& journals) {
  const auto now = std::chrono::system_clock::now();
  std::string undoneMark;
  AppendMark(undoneMark, RecordKind::Undone);
  std::size_t notUndone = 0;
  // The new journal is one of those kept.
  for (std::size_t i = kJournalsKept - 1; i < journals.size(); ++i) {
    const bool old = now - journals[i].modified > kJournalAge;
    if (!old && i + 1 < kJournalsAtMost) continue;
    try {
      const bool undone = m_store.ReadEnd(journals[i].name, undoneMark.size()) == undoneMark;
      m_store.Remove(journals[i].name);
      if (!undone) ++notUndone;
    } catch (const std::exception&) {
    }
  }
  if (notUndone > 0) m_tell(PrunedText(m_store.Location(), notUndone));
}

void JournalingFileSystem::WritePending(Flush flush) {
  try {
    m_file->Write(m_pending);
    m_pending.clear();
    if (flush == Flush::Sync) {
      m_file->Sync();
      m_lastSync = m_now();
    } else if (flush == Flush::Finish) {
      m_file->Finish();
    }
  } catch (const std::exception& error) {
    GiveUp(error);
  }
}

void JournalingFileSystem::GiveUp(const std::exception& error) {
  const bool nothingKept = m_recorded == 0;
  m_state = State::Off;
  m_pending.clear();
  if (m_file) {
    // A journal without a single rename would only be in the way.
    if (nothingKept) {
      try {
        m_store.Remove(m_name);
      } catch (const std::exception&) {
      }
    }
    m_file.reset();
  }
  const auto* failure = dynamic_cast<const platform::Failure*>(&error);
  const std::string description = failure ? failure->Description() : error.what();
  m_tell(nothingKept ? NoRecordText(m_store.Location(), description)
                     : RecordCutText(m_store.Location(), description));
}

}  // namespace tessaline::journal
