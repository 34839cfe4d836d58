#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "journal/journal_format.h"
#include "platform/journal_store.h"

namespace tessaline::journal {

// The newest journals are always kept, counting the run being written...
inline constexpr std::size_t kJournalsKept = 10;
// ...older ones while they are younger than this, or not undone yet...
inline constexpr std::chrono::hours kJournalAge{24 * 30};
// ...and never more than this many in all.
inline constexpr std::size_t kJournalsAtMost = 100;
// Journal files are named this and a number that grows with every run.
inline constexpr std::string_view kJournalPrefix = "run-";
inline constexpr std::uint64_t kLastJournalNumber = 1'000'000'000'000'000'000;

// The number in a journal's name ("run-" and digits, 1 to
// kLastJournalNumber), or 0 for any other name.
std::uint64_t JournalNumber(std::string_view name);

// The journals in the store, newest first.
std::vector<platform::JournalListing> ListJournals(platform::JournalStore& store);

// Writes the journal of one run, so that the run can be undone later.
//
// Renames are recorded ahead of time, a group at once: the caller adds the
// renames it is about to make and writes them in one go, then makes them one
// after the other, saying of each whether it happened. A record is whole on
// the disk before its rename starts, so a run killed at any moment can still
// be undone; a recorded rename that never happened leaves its file under its
// old name, where undo finds it back already. Failures and withdrawn records
// are told with the next write, at no cost of their own.
//
// The journal is made at the first write, and removed at the end of a run
// that renamed nothing. A journal that cannot be written never stops or
// changes the run: `tell` hears of it once, in words meant for the user, and
// the run goes on without a record.
class JournalWriter {
 public:
  using Clock = std::chrono::steady_clock;

  JournalWriter(platform::JournalStore& store, RunFacts run,
                std::function<void(const std::string& message)> tell,
                std::function<Clock::time_point()> now = Clock::now);
  ~JournalWriter();
  JournalWriter(const JournalWriter&) = delete;
  JournalWriter& operator=(const JournalWriter&) = delete;

  // False once the journal could not be written: nothing more is recorded.
  bool Recording() const { return m_state != State::Off && m_state != State::Ended; }

  // Adds a rename to the group being prepared. Paths are absolute and free
  // of "." and ".." steps, as undo accepts them.
  void Add(const RecordedFile& file, std::string_view oldPath, std::string_view newPath);
  // Writes the group, and whatever waits to be told, in one write.
  void WriteAhead();

  // How many renames are recorded and neither made nor failed yet.
  std::size_t Waiting() const { return m_recorded - m_settled; }
  // The oldest waiting rename happened.
  void Made();
  // The oldest waiting rename did not happen, for `reason`.
  void Failed(std::string_view reason);
  // The oldest waiting rename's file is about to take a temporary name on
  // its way; recorded at once, before the file takes it.
  void Temporary(std::string_view temporaryPath);
  // The waiting renames will not be made (the run found its rows changed).
  void Withdraw();

  // Writes the end of the run and puts the journal on the disk; nothing is
  // recorded after it.
  void Finish();

  // Stops recording for `description`, as a journal that cannot be written
  // does: the user is told, and the run goes on without a record.
  void Cut(const std::string& description);

 private:
  void Open();
  void Prune(const std::vector<platform::JournalListing>& journals);
  // After the write: nothing, a sync, or the journal's last sync.
  enum class Flush { None, Sync, Finish };
  void WritePending(Flush flush);
  void SyncWhenDue();
  void GiveUp(const std::exception& error);

  platform::JournalStore& m_store;
  RunFacts m_run;
  std::function<void(const std::string&)> m_tell;
  std::function<Clock::time_point()> m_now;

  enum class State { Waiting, Recording, Off, Ended };
  State m_state = State::Waiting;
  std::unique_ptr<platform::JournalFile> m_file;
  std::string m_name;
  std::string m_pending;
  std::size_t m_recorded = 0;  // renames recorded, withdrawn ones not counted
  std::size_t m_settled = 0;   // of them, made or failed
  std::size_t m_made = 0;
  bool m_unsynced = false;
  // The old path of the last rename recorded, which the next is told against.
  std::string m_lastOldPath;
  Clock::time_point m_lastSync;
};

}  // namespace tessaline::journal
