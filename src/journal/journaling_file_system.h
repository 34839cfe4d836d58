#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/journal_store.h"
#include "platform/renamer.h"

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

// A file system that keeps a journal of the renames of one run, so that the
// run can be undone later. Between BeginRun and EndRun every rename is
// recorded before it is made; outside a run, renames pass through unrecorded.
// Everything but Rename is handed on as it is.
//
// The journal is made at the run's first rename, and removed at the end of a
// run that renamed nothing. Each record names the file by its identity as
// well as its path, so that undo moves only the file this run renamed. A
// journal that cannot be written never stops or changes the run: `tell`
// hears of it once per run, in words meant for the user, and the run goes on
// without a record.
class JournalingFileSystem : public platform::Renamer {
 public:
  using Clock = std::chrono::steady_clock;

  JournalingFileSystem(platform::Renamer& files, platform::JournalStore& store,
                       std::function<void(const std::string& message)> tell,
                       std::function<Clock::time_point()> now = Clock::now);
  ~JournalingFileSystem() override;

  // A relative name given to Rename is meant from `workingFolder`; the
  // journal records it from there, so that undo finds the file whichever
  // folder it is started in.
  void BeginRun(std::string workingFolder = {});
  // Writes the end of the run and puts the journal on the disk.
  void EndRun();

  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override;
  platform::FileIdentity Identify(const std::string& path) override {
    return m_files.Identify(path);
  }

 private:
  void Open();
  void Prune(const std::vector<platform::JournalListing>& journals);
  // After the write: nothing, a sync, or the journal's last sync.
  enum class Flush { None, Sync, Finish };
  void WritePending(Flush flush);
  void GiveUp(const std::exception& error);
  // The path as the journal keeps it; `scratch` holds it when it has to be
  // pieced together, so that a run's records cost no allocation.
  std::string_view Recorded(const std::string& path, std::string& scratch) const;

  platform::Renamer& m_files;
  platform::JournalStore& m_store;
  std::function<void(const std::string&)> m_tell;
  std::function<Clock::time_point()> m_now;

  enum class State { Idle, Waiting, Recording, Off };
  State m_state = State::Idle;
  std::unique_ptr<platform::JournalFile> m_file;
  std::string m_name;
  std::string m_workingFolder;
  std::size_t m_recorded = 0;  // renames whose record reached the journal
  std::size_t m_renamed = 0;   // renames that happened
  std::string m_pending;
  std::string m_fromScratch;
  // The old path of the last rename recorded, which the next record is told
  // against.
  std::string m_lastRecordedFrom;
  std::string m_toScratch;
  Clock::time_point m_lastSync;
};

}  // namespace tessaline::journal
