#pragma once

#include <chrono>
#include <string>

#include "platform/journal_store.h"
#include "platform/posix/unique_fd.h"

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

// Journals as files in one folder. A run holds an exclusive flock(2) on its
// journal from its creation to its end, and so does an undo while it works:
// the two never meet on one journal.
class PosixJournalStore : public JournalStore {
 public:
  explicit PosixJournalStore(std::string folder) : m_folder(std::move(folder)) {}

  std::string Location() const override { return m_folder; }
  std::vector<JournalListing> List() override;
  std::unique_ptr<JournalFile> Create(const std::string& name, std::string_view header) override;
  std::unique_ptr<HeldJournal> Open(const std::string& name) override;
  std::string ReadEnd(const std::string& name, std::size_t count) override;
  void Remove(const std::string& name) override;

 private:
  // The folder, checked to be the user's own; an empty handle when it does
  // not exist and `make` is false.
  UniqueFd OpenFolder(bool make) const;
  // A journal in `folder`, checked to be the user's own plain file.
  UniqueFd OpenJournal(int folder, const std::string& name, int access) const;
  std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }

  std::string m_folder;
};

}  // namespace tessaline::platform::posix
