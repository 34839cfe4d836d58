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

std::string JournalName(std::uint64_t number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 10) digits.insert(0, 10 - digits.size(), '0');
  return std::string(kJournalPrefix) + digits;
}

}  // namespace

std::uint64_t JournalNumber(std::string_view name) {
  if (!name.starts_with(kJournalPrefix)) return 0;
  name.remove_prefix(kJournalPrefix.size());
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (error != std::errc() || end != name.data() + name.size()) return 0;
  return number;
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
  m_state = State::Waiting;
}

void JournalingFileSystem::EndRun() {
  if (m_state == State::Recording) {
    AppendMark(m_pending, RecordKind::End);
    WritePending(Flush::Finish);
  }
  m_file.reset();
  m_pending.clear();
  m_state = State::Idle;
}

void JournalingFileSystem::Rename(const std::string& from, const std::string& to,
                                  const platform::TemporaryNameNotice& notice) {
  if (m_state == State::Waiting) Open();
  if (m_state != State::Recording) {
    m_files.Rename(from, to, notice);
    return;
  }
  const std::string_view recordedFrom = Recorded(from, m_fromScratch);
  if (m_recorded == 0) {
    AppendRename(m_pending, recordedFrom, Recorded(to, m_toScratch));
  } else {
    AppendRenameAfter(m_pending, m_lastRecordedFrom, recordedFrom, Recorded(to, m_toScratch));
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
    // Written with the next record: until then the journal counts this
    // rename as one whose fate is unknown, which undo checks on the disk.
    if (m_state == State::Recording) AppendMark(m_pending, RecordKind::Failed);
    throw;
  }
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
    std::vector<std::uint64_t> numbers;
    for (const std::string& name : m_store.List()) {
      if (const std::uint64_t number = JournalNumber(name)) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end(), std::greater<>());
    std::uint64_t next = numbers.empty() ? 1 : numbers.front() + 1;
    // Room for the new one among the journals kept. A journal that will not
    // go only takes up room; it is tried again at the next run.
    for (std::size_t i = kJournalsKept - 1; i < numbers.size(); ++i) {
      try {
        m_store.Remove(JournalName(numbers[i]));
      } catch (const platform::Failure&) {
      }
    }
    for (int attempt = 1;; ++attempt, ++next) {
      try {
        m_name = JournalName(next);
        m_file = m_store.Create(m_name);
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
  m_pending.assign(kJournalHeader);
  m_lastSync = m_now();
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
    m_file.reset();
    // A journal without a single rename would only be in the way.
    if (nothingKept) {
      try {
        m_store.Remove(m_name);
      } catch (const platform::Failure&) {
      }
    }
  }
  const auto* failure = dynamic_cast<const platform::Failure*>(&error);
  const std::string description = failure ? failure->Description() : error.what();
  m_tell(nothingKept ? NoRecordText(m_store.Location(), description)
                     : RecordCutText(m_store.Location(), description));
}

}  // namespace tessaline::journal
