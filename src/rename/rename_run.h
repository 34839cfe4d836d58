#pragma once

#include <string_view>

#include "journal/journaling_file_system.h"
#include "platform/services.h"
#include "platform/steps.h"

namespace tessaline::rename {

inline constexpr std::string_view kRenameLocation =
    "in Brackwater2021/08/31.Form1.PushButton2_Click ";
inline constexpr std::string_view kNoFilesAdded = "No files added.";
inline constexpr std::string_view kDone = "Done.";
inline constexpr std::string_view kProcessing = "Processing: ";
inline constexpr std::string_view kProgressBarRestText = "Progress Bar";

// "Start Renaming": gives every listed file the new extension, one row per
// turn of the event loop. The rows keep their old paths.
class RenameSession;

class RenameRun {
 public:
  // When `journal` is given (the journal `services.renamer` renames through),
  // each run is recorded in it from start to end, for undo.
  explicit RenameRun(platform::Services& services, journal::JournalingFileSystem* journal = nullptr)
      : m_services(services), m_journal(journal) {}

  // Does nothing while a run is under way: a click during a row's yield would
  // otherwise start a second run over the same rows inside the first.
  void Start();

  bool Running() const { return m_running; }

 private:
  void RenameRow(platform::Steps& steps, RenameSession& session, std::size_t row);

  platform::Services& m_services;
  journal::JournalingFileSystem* m_journal;
  bool m_running = false;
};

}  // namespace tessaline::rename
