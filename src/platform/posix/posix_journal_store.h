#pragma once

#include <chrono>
#include <string>

#include "platform/journal_store.h"

namespace tessaline::platform::posix {

// The user's folder for run journals: "tessaline-works" in $XDG_STATE_HOME,
// or in ~/.local/state when that is not set to an absolute path. Empty when
// neither can be told.
std::string DefaultJournalFolder();

// A clock for timing a journal's syncs: the monotonic clock as of the
// kernel's last tick, read without asking the hardware. A tick is a few
// milliseconds, plenty for a sync once a second, and a batch run reads the
// clock before every rename.
std::chrono::steady_clock::time_point CoarseNow();

// Journals as files in one folder.
class PosixJournalStore : public JournalStore {
 public:
  explicit PosixJournalStore(std::string folder) : m_folder(std::move(folder)) {}

  std::string Location() const override { return m_folder; }
  std::vector<std::string> List() override;
  std::unique_ptr<JournalFile> Create(const std::string& name) override;
  std::string Read(const std::string& name) override;
  void ReplaceTail(const std::string& name, std::uint64_t length, std::string_view bytes) override;
  void Remove(const std::string& name) override;

 private:
  std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }
  void MakeFolder() const;

  std::string m_folder;
};

}  // namespace tessaline::platform::posix
