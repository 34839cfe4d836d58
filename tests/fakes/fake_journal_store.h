#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/journal_store.h"

namespace tessaline::fakes {

// Journals in memory. What a journal file was given reaches `files` at once,
// as write(2) reaches the kernel; syncs are counted. Any operation can be made
// to fail.
class FakeJournalStore : public platform::JournalStore {
 public:
  std::map<std::string, std::string> files;
  // When each journal was last changed; missing means now.
  std::map<std::string, std::chrono::system_clock::time_point> modified;
  // Journals a run of another process still writes.
  std::set<std::string> busy;
  std::size_t syncs = 0;
  std::size_t writes = 0;
  std::vector<std::string> removed;

  std::optional<platform::Failure> listFailure;
  std::optional<platform::Failure> createFailure;
  std::optional<platform::Failure> readFailure;
  std::optional<platform::Failure> tailFailure;
  // Writes fail from this one on (1 for the first write).
  std::size_t failWritesFrom = 0;
  std::optional<platform::Failure> writeFailure;
  std::optional<platform::Failure> syncFailure;

  std::string Location() const override { return "/home/ana/.local/state/tessaline-works"; }

  std::vector<platform::JournalListing> List() override {
    if (listFailure) throw *listFailure;
    std::vector<platform::JournalListing> names;
    for (const auto& [name, bytes] : files) {
      const auto when = modified.find(name);
      names.push_back(
          {name, when == modified.end() ? std::chrono::system_clock::now() : when->second});
    }
    return names;
  }

  std::unique_ptr<platform::JournalFile> Create(const std::string& name,
                                                std::string_view header) override {
    if (createFailure) throw *createFailure;
    if (files.count(name)) throw platform::Failure(platform::kErrFileExists, "File exists");
    files[name] = std::string(header);
    return std::make_unique<File>(*this, name);
  }

  std::unique_ptr<platform::HeldJournal> Open(const std::string& name) override {
    if (readFailure) throw *readFailure;
    if (busy.count(name)) throw platform::Failure(platform::kErrBusy, name + ": held");
    if (!files.count(name))
      throw platform::Failure(platform::kErrPathNotFound, "No such file or directory");
    return std::make_unique<Held>(*this, name);
  }

  std::string ReadEnd(const std::string& name, std::size_t count) override {
    if (readFailure) throw *readFailure;
    const std::string& bytes = files.at(name);
    return bytes.substr(bytes.size() > count ? bytes.size() - count : 0);
  }

  void Remove(const std::string& name) override {
    files.erase(name);
    removed.push_back(name);
  }

 private:
  class Held : public platform::HeldJournal {
   public:
    Held(FakeJournalStore& store, std::string name)
        : m_store(store), m_name(std::move(name)), m_bytes(m_store.files.at(m_name)) {}
    const std::string& Bytes() const override { return m_bytes; }
    void ReplaceTail(std::uint64_t length, std::string_view bytes) override {
      if (m_store.tailFailure) throw *m_store.tailFailure;
      std::string& file = m_store.files.at(m_name);
      file.resize(length);
      file += bytes;
      m_bytes = file;
    }

   private:
    FakeJournalStore& m_store;
    std::string m_name;
    std::string m_bytes;
  };

  class File : public platform::JournalFile {
   public:
    File(FakeJournalStore& store, std::string name) : m_store(store), m_name(std::move(name)) {}
    void Write(std::string_view bytes) override {
      ++m_store.writes;
      if (m_store.failWritesFrom && m_store.writes >= m_store.failWritesFrom) {
        throw m_store.writeFailure.value_or(
            platform::Failure(platform::kErrOther, "No space left on device"));
      }
      m_store.files.at(m_name) += bytes;
    }
    void Sync() override {
      if (m_store.syncFailure) throw *m_store.syncFailure;
      ++m_store.syncs;
    }

   private:
    FakeJournalStore& m_store;
    std::string m_name;
  };
};

}  // namespace tessaline::fakes
