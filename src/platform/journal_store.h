#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::platform {

// One journal being written, held for its run alone: no other run or undo
// takes it until it is closed. Write hands the bytes to the system before
// it returns, so a process killed afterwards loses none of them; Sync asks
// the system to put what was written on the disk; Finish is the last Sync.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Sync() = 0;
  virtual void Finish() { Sync(); }
};

// A journal opened to be undone, held so that no run or other undo works on
// it at the same time.
class HeldJournal {
 public:
  virtual ~HeldJournal() = default;
  virtual const std::string& Bytes() const = 0;
  // Cuts the journal to its first `length` bytes, writes `bytes` behind
  // them and puts the result on the disk.
  virtual void ReplaceTail(std::uint64_t length, std::string_view bytes) = 0;
};

struct JournalListing {
  std::string name;
  std::chrono::system_clock::time_point modified;
};

// The folder that keeps the journals of rename runs, one file per run. Names
// are bare file names. A method that fails throws Failure, whose description
// names the path at fault; so does every method when the folder or a
// journal is not the user's own (owned by another user, writable by others,
// reached through a link, not a plain file, or too large to be a journal):
// such a file is never read.
class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // Where the journals are kept, as a person would look for them.
  virtual std::string Location() const = 0;

  // The files in the folder, in no particular order; nothing when the
  // folder does not exist yet.
  virtual std::vector<JournalListing> List() = 0;

  // A new journal that only its owner may read or write, in a folder (made
  // when missing) that only its owner may enter, already holding `header`.
  // Fails with kErrFileExists when the name is taken.
  virtual std::unique_ptr<JournalFile> Create(const std::string& name, std::string_view header) = 0;

  // Fails with kErrBusy while a run still writes the journal.
  virtual std::unique_ptr<HeldJournal> Open(const std::string& name) = 0;

  // The last `count` bytes of the journal (all of it when shorter).
  virtual std::string ReadEnd(const std::string& name, std::size_t count) = 0;

  virtual void Remove(const std::string& name) = 0;
};

}  // namespace tessaline::platform
