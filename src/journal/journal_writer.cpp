#include "journal/journal_writer.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <utility>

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

JournalWriter::JournalWriter(platform::JournalStore& store, RunFacts run,
                             std::function<void(const std::string&)> tell,
                             std::function<Clock::time_point()> now)
    : m_store(store), m_run(run), m_tell(std::move(tell)), m_now(std::move(now)) {}

JournalWriter::~JournalWriter() { Finish(); }

void JournalWriter::Add(const RecordedFile& file, std::string_view oldPath,
                        std::string_view newPath) {
  if (!Recording()) return;
  AppendRename(m_pending, file, m_lastOldPath, oldPath, newPath);
  m_lastOldPath.assign(oldPath);
  ++m_recorded;
}

void JournalWriter::WriteAhead() {
  if (m_pending.empty()) return;
  if (m_state == State::Waiting) Open();
  if (m_state != State::Recording) {
    m_pending.clear();
    return;
  }
  WritePending(m_now() - m_lastSync >= kSyncInterval ? Flush::Sync : Flush::None);
}

void JournalWriter::Made() {
  if (Waiting() == 0) return;
  ++m_settled;
  ++m_made;
  SyncWhenDue();
}

void JournalWriter::Failed(std::string_view reason) {
  if (Waiting() == 0) return;
  if (m_state == State::Recording) {
    AppendFailed(m_pending, static_cast<std::uint32_t>(m_settled), reason);
  }
  ++m_settled;
}

void JournalWriter::Temporary(std::string_view temporaryPath) {
  if (Waiting() == 0 || m_state != State::Recording) return;
  AppendTemporary(m_pending, static_cast<std::uint32_t>(m_settled), temporaryPath);
  WritePending(Flush::None);
}

void JournalWriter::Withdraw() {
  const std::size_t count = Waiting();
  if (count == 0) return;
  if (m_state == State::Recording) AppendWithdrawn(m_pending, static_cast<std::uint32_t>(count));
  m_recorded -= count;
}

// A long group is made over many seconds; what was written of it goes to
// the disk once a second all the same.
void JournalWriter::SyncWhenDue() {
  if (m_state != State::Recording || m_now() - m_lastSync < kSyncInterval) return;
  if (!m_pending.empty()) {
    WritePending(Flush::Sync);
    return;
  }
  if (!m_unsynced) return;
  try {
    m_file->Sync();
    m_unsynced = false;
    m_lastSync = m_now();
  } catch (const std::exception& error) {
    GiveUp(error);
  }
}

void JournalWriter::Finish() {
  if (m_state == State::Recording && m_made == 0) {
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
  m_state = State::Ended;
}

void JournalWriter::Open() {
  try {
    const std::vector<platform::JournalListing> journals = ListJournals(m_store);
    std::uint64_t next = journals.empty() ? 1 : JournalNumber(journals.front().name) + 1;
    Prune(journals);
    std::string head(kJournalHeader);
    AppendRun(head, m_run);
    for (int attempt = 1;; ++attempt, ++next) {
      if (next > kLastJournalNumber) {
        throw platform::Failure(platform::kErrOther,
                                "the journal numbers are used up; remove the journals there");
      }
      try {
        m_name = JournalName(next);
        m_file = m_store.Create(m_name, head);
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
void JournalWriter::Prune(const std::vector<platform::JournalListing>& journals) {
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

void JournalWriter::WritePending(Flush flush) {
  try {
    if (!m_pending.empty()) {
      m_file->Write(m_pending);
      m_pending.clear();
      m_unsynced = true;
    }
    if (flush == Flush::Sync) {
      m_file->Sync();
      m_unsynced = false;
      m_lastSync = m_now();
    } else if (flush == Flush::Finish) {
      m_file->Finish();
      m_unsynced = false;
    }
  } catch (const std::exception& error) {
    GiveUp(error);
  }
}

void JournalWriter::Cut(const std::string& description) {
  if (Recording()) GiveUp(platform::Failure(platform::kErrOther, description));
}

void JournalWriter::GiveUp(const std::exception& error) {
  const bool nothingKept = m_made == 0;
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
