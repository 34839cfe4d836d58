// Runs "Start Renaming" over a folder of files named f-<n>.txt, with the
// real file system and the real journal, and says "renaming" on its output
// while the row given is in hand, so that a test can kill it there.
// With "wait" after ROW, it then waits for a line on its input before it
// goes on, so that a test can act while the run holds its journal.
// Usage: journal_kill_driver JOURNAL_FOLDER FILE_FOLDER COUNT ROW [wait]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fakes/fake_services.h"
#include "journal/journaling_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"

using namespace tessaline;

int main(int argc, char** argv) {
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
  journal::JournalingFileSystem files(plain, store, [](const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
  });
  platform::Services services = fakes::With(fake.services, plain, files, fake.list);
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

  rename::RenameRun run(services);
  files.BeginRun();
  run.Start();
  files.EndRun();
  std::fputs("finished\n", stdout);
  return fake.dialogs.ErrorReports().empty() ? 0 : 1;
}
