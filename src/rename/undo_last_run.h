#pragma once

#include <string>
#include <string_view>

#include "platform/journal_store.h"
#include "platform/services.h"
#include "platform/steps.h"

namespace tessaline::rename {

inline constexpr std::string_view kUndoLocation = "in Brackwater2021/08/31.Form1.UndoLastRun ";
inline constexpr std::string_view kUndoing = "Undoing: ";

// "Undo Last Run": offers to put the files of the newest run not undone yet
// back under their old names, naming the run, and does so one file per turn
// of the event loop, with the bar and pointer of a run. A file that cannot
// go back is reported and the undo goes on.
class UndoLastRun {
 public:
  // `renamer` renames without a journal: an undo is not a run of its own.
  UndoLastRun(platform::Services& services, platform::Renamer& renamer,
              platform::JournalStore& journals)
      : m_services(services), m_renamer(renamer), m_journals(journals) {}

  // Does nothing while an undo is under way.
  void Start();

  bool Running() const { return m_running; }

 private:
  platform::Services& m_services;
  platform::Renamer& m_renamer;
  platform::JournalStore& m_journals;
  bool m_running = false;
};

}  // namespace tessaline::rename
