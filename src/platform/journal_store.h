#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaline::platform {

// One journal being written. Write hands the bytes to the system before it
// returns, so a process killed afterwards loses none of them; Sync asks the
// system to put what was written on the disk. Finish is the last Sync, after
// which nothing more is written: a file that keeps room ahead of its bytes
// gives it back first, so that the room is never written out.
class JournalFile {
 public:
  virtual ~JournalFile() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Sync() = 0;
  virtual void Finish() { Sync(); }
};

// The folder that keeps the journals of rename runs, one file per run. Names
// are bare file names; a method that fails throws Failure.
class JournalStore {
 public:
  virtual ~JournalStore() = default;

  // Where the journals are kept, as a person would look for them.
  virtual std::string Location() const = 0;

  // The names of the files in the folder, in no particular order; nothing
  // when the folder does not exist yet.
  virtual std::vector<std::string> List() = 0;

  // A new, empty journal that only its owner may read or write, in a folder
  // (made when missing) that only its owner may enter. Fails with
  // kErrFileExists when the name is taken.
  virtual std::unique_ptr<JournalFile> Create(const std::string& name) = 0;

  virtual std::string Read(const std::string& name) = 0;

  // Cuts the journal to its first `length` bytes, writes `bytes` behind them
  // and puts the result on the disk.
  virtual void ReplaceTail(const std::string& name, std::uint64_t length,
                           std::string_view bytes) = 0;

  virtual void Remove(const std::string& name) = 0;
};

}  // namespace tessaline::platform
