// Renames a folder of files with the real file system and the real journal,
// so that a test can kill the run at a moment of its choosing.
//
//   journal_kill_driver JOURNAL_FOLDER FILE_FOLDER COUNT ROW [wait]
// runs "Start Renaming" over FILE_FOLDER/f-1.txt to f-COUNT.txt and says
// "renaming" on its output while the row given is in hand; with "wait" it
// then waits for a line on its input before it goes on, so that a test can
// act while the run holds its journal.
//
//   journal_kill_driver batch JOURNAL_FOLDER FILE_FOLDER AT [torn]
// runs the batch mode (--to csv FILE_FOLDER) and kills itself with SIGKILL
// just before its AT-th rename, or with "torn" in the middle of its AT-th
// write to the journal, half of the bytes written.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/batch_command.h"
#include "fakes/fake_services.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"

using namespace tessaline;

namespace {

[[noreturn]] void Die() {
  std::fflush(nullptr);
  ::raise(SIGKILL);
  std::abort();
}

// The disk, killing the process just before its `at`-th rename.
class KillingRenamer : public platform::Renamer {
 public:
  KillingRenamer(platform::posix::PosixFileSystem& disk, std::size_t at) : m_disk(disk), m_at(at) {}
  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override {
    if (++m_renames == m_at) Die();
    m_disk.Rename(from, to, notice);
  }
  platform::FileIdentity Identify(const std::string& path) override {
    return m_disk.Identify(path);
  }
  platform::FileLook Look(const std::string& path) override { return m_disk.Look(path); }
  platform::DeviceFacts FactsOfDevice(const std::string& folder) override {
    return m_disk.FactsOfDevice(folder);
  }
  std::string Handle(const std::string& path) override { return m_disk.Handle(path); }
  platform::BirthBounds BirthBoundsNow() override { return m_disk.BirthBoundsNow(); }

 private:
  platform::posix::PosixFileSystem& m_disk;
  std::size_t m_at;
  std::size_t m_renames = 0;
};

// The journal folder, killing the process half way through its `at`-th
// write of records.
class TearingStore : public platform::JournalStore {
 public:
  TearingStore(platform::JournalStore& store, std::size_t at) : m_store(store), m_at(at) {}
  std::string Location() const override { return m_store.Location(); }
  std::vector<platform::JournalListing> List() override { return m_store.List(); }
  std::unique_ptr<platform::JournalFile> Create(const std::string& name,
                                                std::string_view header) override {
    return std::make_unique<File>(m_store.Create(name, header), *this);
  }
  std::unique_ptr<platform::HeldJournal> Open(const std::string& name) override {
    return m_store.Open(name);
  }
  std::string ReadEnd(const std::string& name, std::size_t count) override {
    return m_store.ReadEnd(name, count);
  }
  void Remove(const std::string& name) override { m_store.Remove(name); }

 private:
  class File : public platform::JournalFile {
   public:
    File(std::unique_ptr<platform::JournalFile> file, TearingStore& store)
        : m_file(std::move(file)), m_store(store) {}
    void Write(std::string_view bytes) override {
      if (++m_store.m_writes == m_store.m_at) {
        m_file->Write(bytes.substr(0, bytes.size() / 2));
        Die();
      }
      m_file->Write(bytes);
    }
    void Sync() override { m_file->Sync(); }

   private:
    std::unique_ptr<platform::JournalFile> m_file;
    TearingStore& m_store;
  };

  platform::JournalStore& m_store;
  std::size_t m_at;
  std::size_t m_writes = 0;
};

int Batch(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const std::size_t at = std::stoul(argv[4]);
  const bool torn = argc == 6 && std::string(argv[5]) == "torn";
  platform::posix::PosixFileSystem disk;
  platform::posix::PosixJournalStore journals(argv[2]);
  KillingRenamer renamer(disk, torn ? 0 : at);
  TearingStore store(journals, torn ? at : 0);
  batch::BatchRequest request;
  request.newExtension = "csv";
  request.paths = {argv[3]};
  std::FILE* quiet = std::fopen("/dev/null", "w");
  const console::ConsoleStreams streams{quiet, stderr, false};
  return console::RunBatchCommand(request, disk, renamer, store, streams, true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "batch") return Batch(argc, argv);
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s JOURNAL_FOLDER FILE_FOLDER COUNT ROW [wait]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[2];
  const std::size_t count = std::stoul(argv[3]);
  const std::size_t signalRow = std::stoul(argv[4]);
  const bool wait = argc == 6 && std::string(argv[5]) == "wait";

  fakes::FakeServices fake;
  platform::posix::PosixFileSystem plain;
  platform::posix::PosixJournalStore store(argv[1]);
  platform::Services services{fake.settings,
                              plain,
                              plain,
                              store,
                              fake.dialogs,
                              fake.shell,
                              fake.eventLoop,
                              fake.errorReport,
                              fake.list,
                              fake.progressBar,
                              fake.newExtension,
                              fake.pointer,
                              "/opt/tessaline",
                              "Tessaline"};
  for (std::size_t i = 1; i <= count; ++i) {
    fake.list.AddRow(folder + "/f-" + std::to_string(i) + ".txt");
  }
  fake.newExtension.text = "csv";
  fake.eventLoop.onYield = [&](std::size_t row) {
    if (row == signalRow) {
      std::fputs("renaming\n", stdout);
      std::fflush(stdout);
      char line[16];
      if (wait && std::fgets(line, sizeof line, stdin) == nullptr) std::exit(3);
    }
  };

  rename::RenameRun run(services, true, [](const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
  });
  run.Start();
  std::fputs("finished\n", stdout);
  return fake.dialogs.ErrorReports().empty() ? 0 : 1;
}
