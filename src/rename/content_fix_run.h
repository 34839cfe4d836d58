#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
  // When `keepJournal` is set, each fix is recorded in `services.journals`
  // from start to end, for undo; `tell` hears when it cannot be.
  explicit ContentFixRun(platform::Services& services, bool keepJournal = false,
                         std::function<void(const std::string&)> tell = {})
      : m_services(services), m_keepJournal(keepJournal), m_tell(std::move(tell)) {}

  // Renames each of `rows` of `plan` whose new path differs from its path,
  // in the order given; a row foreseen to fail is tried all the same, and
  // its failure reported as the disk gives it. Does nothing while a fix is
  // under way, or when no row would change.
  void Start(const RenamePlan& plan, const std::vector<std::size_t>& rows);

  bool Running() const { return m_running; }

 private:
  platform::Services& m_services;
  bool m_keepJournal;
  std::function<void(const std::string&)> m_tell;
  bool m_running = false;
};

}  // namespace tessaline::rename
