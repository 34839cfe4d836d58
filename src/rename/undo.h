#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "journal/journal_format.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"

namespace tessaline::rename {

inline constexpr std::string_view kNothingToUndo = "There is no run to undo.";
inline constexpr std::string_view kRunStillGoing = "A run is still going; undo it when it ends.";
inline constexpr std::string_view kNotTheRunsFile = "not the file this run renamed";
inline constexpr std::string_view kGone =
    "gone: neither under its new name nor under its old one, so it cannot go back";

// "path: damaged journal, N records readable; ..." with the way past it.
std::string DamagedText(const std::string& path, std::size_t records);
// "path: made by an earlier version of Tessaline Works; ..."
std::string FormerText(const std::string& path);
// "path: made by a newer version of Tessaline Works; ..."
std::string NewerText(const std::string& path);

// The newest run that is not undone yet, from its journal, held so that no
// run or other undo works on it meanwhile.
struct LastRun {
  std::string name;  // of the journal
  std::string path;  // of the journal, as the user would look for it
  std::unique_ptr<platform::HeldJournal> held;
  journal::Journal journal;
  // The entries whose files may have to go back, newest first.
  std::vector<std::size_t> toPutBack;
  // Whatever the journal holds that no run writes: told and never obeyed.
  bool damaged = false;
  std::size_t readable = 0;  // records before the damage
};

// Finds the run to undo: the newest journal not marked undone that has a
// file to put back. Nothing when there is none. Throws Failure when the
// newest run is still going (kErrBusy), when a journal may not be trusted,
// or when it was written by an earlier or a later version: undoing an older
// run while a newer one stays as it is would mix the two.
std::optional<LastRun> FindLastRun(platform::JournalStore& store);

// How a person knows the run again: when it began and where its files are,
// "the run of 13 Dec 21:04 in ~/photos" (the year too when it is not this
// one; the first folder "and N more" when the files share no folder but the
// root). `home` is shown as "~".
std::string TheRun(const journal::Journal& journal, std::string_view home,
                   std::time_t now = std::time(nullptr));

// "Undo the run of 13 Dec 21:04 in ~/photos: 312 files go back?"
std::string UndoQuestion(const LastRun& run, std::string_view home,
                         std::time_t now = std::time(nullptr));

// The user's home folder, to be shown as "~"; empty when unknown.
std::string HomeFolder();

// What became of one file.
struct PutBackOutcome {
  enum class Kind : std::uint8_t {
    Moved,        // it went back
    AlreadyBack,  // it was under its old name already (or its rename never happened)
    Gone,         // it is under neither name: it can never go back
    Failed,       // it could not go back; `path` and `reason` say why
  };
  Kind kind = Kind::Moved;
  std::string path;  // the path the reason is about
  std::string reason;
};

// Tells files of a run apart from files made since: by what the journal
// recorded of each, and by what each file system keeps (asked once per
// device).
class RunFileCheck {
 public:
  RunFileCheck(platform::Renamer& renamer, const journal::Journal& journal)
      : m_renamer(renamer), m_journal(journal) {}

  // Whether the entry at `path` is the file `entry` recorded; nothing when
  // there is no entry at `path`.
  std::optional<bool> IsRunsFile(const std::string& path, const journal::JournalEntry& entry);

 private:
  const platform::DeviceFacts& FactsOf(std::uint64_t device, const std::string& path);

  platform::Renamer& m_renamer;
  const journal::Journal& m_journal;
  std::unordered_map<std::uint64_t, platform::DeviceFacts> m_devices;
};

// Gives the file of one rename its old name again, with the rename that
// never replaces a file, when the file now at the new name (or at the
// temporary name on its way) is the very file the run renamed; and checks
// after the move that the file now under the old name is still that file,
// since another program may have put another at the new name in between:
// such a file goes back where it was found.
PutBackOutcome PutBack(platform::Renamer& renamer, RunFileCheck& check,
                       const journal::JournalEntry& entry);

// The name a file of the run has now, as far as the journal knows.
const std::string& NameNow(const journal::JournalEntry& entry);

// Hears how an undo goes.
class UndoObserver {
 public:
  virtual ~UndoObserver() = default;
  // Before the file of `entry` is tried, the `done`-th of `total` (from 1).
  virtual void Next(std::size_t /*done*/, std::size_t /*total*/,
                    const journal::JournalEntry& /*entry*/) {}
  // A file could not go back, or is gone: "path: reason".
  virtual void NotBack(const std::string& path, const std::string& reason) = 0;
};

struct UndoSummary {
  std::size_t total = 0;
  std::size_t back = 0;  // moved, or found back already
  // Of them, found under their old names already: a rename recorded ahead
  // of a run that stopped before it, or a file the user moved back.
  std::size_t alreadyBack = 0;
  std::size_t gone = 0;    // under neither name
  std::size_t failed = 0;  // could not go back; the next undo tries again
  // The run is done with: the next undo takes the run before it.
  bool undone = false;
  // Why the journal could not be told what became of the files; empty when
  // it could.
  std::string journalFailure;
};

// Puts back every file of the run, newest first, and writes into its journal
// what became of each; a run whose every file is back or gone is marked
// undone. A damaged journal is never marked: it stays to be told about until
// the user removes it.
UndoSummary UndoRun(platform::Renamer& renamer, LastRun& run, UndoObserver& observer);

}  // namespace tessaline::rename
