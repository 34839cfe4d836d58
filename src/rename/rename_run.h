#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services.h"
#include "platform/steps.h"

namespace tessaline::rename {

inline constexpr std::string_view kRenameLocation =
    "in Brackwater2021/08/31.Form1.PushButton2_Click ";
inline constexpr std::string_view kNoFilesAdded = "No files added.";
inline constexpr std::string_view kDone = "Done.";
inline constexpr std::string_view kProcessing = "Processing: ";
inline constexpr std::string_view kProgressBarRestText = "Progress Bar";

class RenameSession;

// "Start Renaming": gives every listed file the new extension, one row per
// turn of the event loop. The rows keep their old paths.
class RenameRun {
 public:
  // When `keepJournal` is set, each run is recorded in `services.journals`
  // from start to end, for undo; `tell` hears when it cannot be.
  RenameRun(platform::Services& services, bool keepJournal = false,
            std::function<void(const std::string&)> tell = {})
      : m_services(services), m_keepJournal(keepJournal), m_tell(std::move(tell)) {}

  // Does nothing while a run is under way: a click during a row's yield would
  // otherwise start a second run over the same rows inside the first.
  void Start();

  bool Running() const { return m_running; }

  // How many rows ahead a run records at once.
  static constexpr std::size_t kRowsAhead = 256;

 private:
  void RenameRow(platform::Steps& steps, RenameSession& session, std::size_t row,
                 std::size_t lastRow);
  // Tells the session of the renames the rows from `row` on would ask for
  // with the extension the box holds now.
  void ExpectFrom(RenameSession& session, std::size_t row, std::size_t lastRow,
                  const std::string& newExtension);

  platform::Services& m_services;
  bool m_keepJournal;
  std::function<void(const std::string&)> m_tell;
  bool m_running = false;
  std::vector<std::string> m_aheadPaths;
  std::vector<std::string> m_aheadTargets;
};

}  // namespace tessaline::rename
