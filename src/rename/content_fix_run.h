#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "journal/journaling_file_system.h"
#include "platform/services.h"
#include "rename/rename_plan.h"

namespace tessaline::rename {

inline constexpr std::string_view kContentFixLocation =
    "in Brackwater2021/08/31.Form1.FixExtensionsFromContent ";

// The window's fix by content, once its dialog's Rename is pressed: the
// rows it showed are renamed to the new paths it showed, one row per turn of
// the event loop, with the bar, the pointer, a report for each failure and
// "Done." as Start Renaming has them, in one run of the journal.
class ContentFixRun {
 public:
  explicit ContentFixRun(platform::Services& services,
                         journal::JournalingFileSystem* journal = nullptr)
      : m_services(services), m_journal(journal) {}

  // Renames each of `rows` of `plan` whose new path differs from its path,
  // in the order given; a row foreseen to fail is tried all the same, and
  // its failure reported as the disk gives it. Does nothing while a fix is
  // under way, or when no row would change.
  void Start(const RenamePlan& plan, const std::vector<std::size_t>& rows);

  bool Running() const { return m_running; }

 private:
  platform::Services& m_services;
  journal::JournalingFileSystem* m_journal;
  bool m_running = false;
};

}  // namespace tessaline::rename
