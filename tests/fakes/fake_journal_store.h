#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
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

  std::vector<std::string> List() override {
    if (listFailure) throw *listFailure;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
  }

  std::unique_ptr<platform::JournalFile> Create(const std::string& name) override {
    if (createFailure) throw *createFailure;
    if (files.count(name)) throw platform::Failure(platform::kErrFileExists, "File exists");
    files[name];
    return std::make_unique<File>(*this, name);
  }

  std::string Read(const std::string& name) override {
    if (readFailure) throw *readFailure;
    auto found = files.find(name);
    if (found == files.end())
      throw platform::Failure(platform::kErrPathNotFound, "No such file or directory");
    return found->second;
  }

  void ReplaceTail(const std::string& name, std::uint64_t length, std::string_view bytes) override {
    if (tailFailure) throw *tailFailure;
    std::string& file = files.at(name);
    file.resize(length);
    file += bytes;
  }

  void Remove(const std::string& name) override {
    files.erase(name);
    removed.push_back(name);
  }

 private:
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
