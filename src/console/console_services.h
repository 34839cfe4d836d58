#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"
#include "platform/services.h"

namespace tessaline::console {

// The platform as a command without a window meets it: the list is a plain
// list of rows, the bar, the box and the pointer only hold their values, the
// yield returns at once, nothing is stored in the settings, and every message
// (the walk's error reports are the only ones a batch run can raise) goes to
// `report` as its first line.
class ConsoleServices {
 public:
  ConsoleServices(platform::FileSystem& files, platform::Renamer& renamer,
                  platform::JournalStore& journals, std::function<void(const std::string&)> report);
  ~ConsoleServices();
  ConsoleServices(const ConsoleServices&) = delete;
  ConsoleServices& operator=(const ConsoleServices&) = delete;

  platform::Services& Services() { return *m_services; }

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
  std::unique_ptr<platform::Services> m_services;
};

}  // namespace tessaline::console
