#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "platform/files.h"
#include "platform/journal_store.h"
#include "platform/packed_strings.h"
#include "platform/renamer.h"
#include "rename/run_identities.h"

namespace tessaline::rename {

// Hears what a session did with each file it was given.
class RenameObserver {
 public:
  virtual ~RenameObserver() = default;
  virtual void Renamed(const std::string& /*path*/, const std::string& /*target*/) {}
  // `reason` is the failure's own description, as the error report shows it.
  virtual void Failed(const std::string& path, const std::string& reason) = 0;
};

// A rename a driver is about to ask the session for.
struct Upcoming {
  std::string_view path;
  std::string_view target;
  // The file as the driver's own listing of this run found it (device, inode
  // and kind); a kind of Unknown tells nothing.
  platform::FileLook known{};
};

// What a session needs of the disk, and where it keeps its journal.
struct SessionPlace {
  platform::FileSystem& files;
  // Every rename of the session goes through it.
  platform::Renamer& renamer;
  // Where the run's journal goes; none: the run keeps no journal.
  platform::JournalStore* journals = nullptr;
  // Hears, in words meant for the user, when the journal cannot be kept.
  std::function<void(const std::string& message)> tell{};
  // The clock that times the journal's syncs; empty: the steady clock.
  std::function<journal::JournalWriter::Clock::time_point()> now{};
};

// One run of renames, as the window's "Start Renaming", the batch mode and
// the fix from content make it. Every file is renamed the one way: by the
// naming rule's new path, never replacing a file. The journal records the
// run from the session's start to its end, whatever ends it (the last file, a
// failure, an exception thrown through a yield), so that no run is left open
// for undo to wait on.
//
// The journal names each file by its path from the root (every "." and ".."
// resolved through the real folders) and by what identifies it on the disk,
// so that undo moves only that very file. What identifies a file costs the
// run no look of its own where a listing of its folder, made during the run,
// tells it; the renames are recorded a group at a time, ahead of them, so
// that a record costs no write of its own either.
//
// The drivers decide how a failure is shown and whether the run goes on.
class RenameSession {
 public:
  // The moment the run begins: every file it renames was born before it, and
  // every listing the run takes identities from is made after it.
  RenameSession(const SessionPlace& place, journal::RunOrigin origin,
                RenameObserver* observer = nullptr);
  ~RenameSession();
  RenameSession(const RenameSession&) = delete;
  RenameSession& operator=(const RenameSession&) = delete;

  // The renames the driver is about to ask for, in this order. They are
  // recorded in one write; a rename asked for later that is not the next of
  // them is recorded by itself, and those left over are withdrawn.
  void Expect(const std::vector<Upcoming>& upcoming);
  // Whether renames told by Expect are still to come.
  bool Expecting() const { return m_next < m_expected.size(); }
  // Whether a journal is being kept, so that Expect is worth its work.
  bool Recording() const { return m_journal && m_journal->Recording(); }

  // Gives the file at `path` the new path `target`, which the naming rule
  // built from it (ReplaceExtension) and which differs from it. A target
  // outside the file's folder (a new extension holding a separator) fails as
  // a bad file name, before the disk is touched. The observer hears of the
  // outcome; a failure is then thrown on to the driver.
  void Rename(const std::string& path, const std::string& target);

  // The run was held up (a report the user had to answer): what it learnt of
  // the folders may be out of date, and is learnt afresh.
  void Resumed();

 private:
  // The folder of the file at `path` (whose name begins at `nameStart`) from
  // the root, ending in a separator; nothing when the real folder cannot be
  // told. A path already from the root is its own.
  std::optional<std::string_view> FolderFromRoot(std::string_view path, std::size_t nameStart);
  bool Record(std::string_view path, std::string_view target, const platform::FileLook& known);
  void DropGroup();

  SessionPlace m_place;
  RenameObserver* m_observer;
  std::unique_ptr<journal::JournalWriter> m_journal;
  RunIdentities m_identities;
  // The group told by Expect: each rename, and what became of it there.
  enum class Expected : std::uint8_t { Recorded, Unrecorded, Refused };
  platform::PackedStrings m_group;  // path, target, path, target...
  std::vector<Expected> m_expected;
  std::size_t m_next = 0;  // the next of the group to come, in renames
  // The real folder of each folder spelling met, the last one at hand.
  std::unordered_map<std::string, std::string> m_realFolders;
  std::string m_lastFolder;
  std::string m_lastRealFolder;
  std::string m_lastPlainFolder;
  std::string m_oldScratch;
  std::string m_newScratch;
};

}  // namespace tessaline::rename
