// The batch mode (tessaline-works --to EXT FOLDER) over 100,000 files, once
// all in one folder and once spread over 1,000 folders, against a plain loop
// of renameat2 over the same files in the same run. The batch run walks the
// folder, checks the whole plan and renames; the loop only renames, knowing
// every name beforehand. Each side runs three times, the two taking turns
// to go first, and the better of its three runs counts. The batch run goes
// through the same file systems as the program's: a journal of the run in
// front of the disk, its journals kept in a temporary folder. The same run
// with --dry-run (walk, plan, and a line per file sent to /dev/null) then
// shows how much of the time comes before the first rename.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_tree.h"
#include "console/batch_command.h"
#include "journal/journaling_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "platform/posix/process_memory.h"

using namespace tessaline;

namespace {

constexpr int kRuns = 3;

struct Timing {
  double wall = 1e300;
  double cpu = 1e300;
};

template <class F>
Timing Time(F&& work) {
  const double cpuStart = bench::ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  work();
  return {bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpuStart};
}

// Every turn starts with the file system's own journal written out. A batch
// run ends by putting its journal on the disk, which commits the file
// system's pending changes with it; a plain loop leaves its renames pending,
// and the commit the kernel makes of them later would otherwise fall on
// whichever turn came next.
void Settle(const std::string& root) {
  const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

void KeepBetter(Timing& best, const Timing& run) {
  best.wall = std::min(best.wall, run.wall);
  best.cpu = std::min(best.cpu, run.cpu);
}

void PlainLoop(const std::vector<std::string>& stems, const char* from, const char* to) {
  for (const std::string& stem : stems) {
    if (::renameat2(AT_FDCWD, (stem + from).c_str(), AT_FDCWD, (stem + to).c_str(),
                    RENAME_NOREPLACE) != 0) {
      std::perror("renameat2");
      std::exit(1);
    }
  }
}

void BatchRun(const std::string& root, const std::string& journals, const char* to,
              std::FILE* quiet, bool dryRun = false) {
  batch::BatchRequest request;
  request.newExtension = to;
  request.dryRun = dryRun;
  request.paths = {root};
  platform::posix::PosixFileSystem disk;
  platform::posix::PosixJournalStore store(journals);
  journal::JournalingFileSystem files(
      disk, store,
      [](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); },
      platform::posix::CoarseNow);
  console::ConsoleStreams streams{quiet, stderr, false};
  files.BeginRun();
  const int status = console::RunBatchCommand(request, disk, files, store, streams);
  files.EndRun();
  if (status != console::kExitAllDone) {
    std::fprintf(stderr, "the batch run failed\n");
    std::exit(1);
  }
}

void Scenario(const char* name, std::size_t folders, std::size_t perFolder, std::FILE* quiet) {
  QTemporaryDir rootFolder;
  QTemporaryDir journalFolder;
  const std::string root = QFile::encodeName(rootFolder.path()).toStdString();
  const std::string journals = QFile::encodeName(journalFolder.path()).toStdString();
  const std::vector<std::string> stems = bench::MakeRenameFiles(root, folders, perFolder);

  // Each run turns every file's extension over, so the two sides take the
  // files back and forth: txt to csv, csv to txt.
  Timing plain;
  Timing batch;
  bool atTxt = true;
  const auto plainTurn = [&] {
    Settle(root);
    KeepBetter(plain,
               Time([&] { PlainLoop(stems, atTxt ? "txt" : "csv", atTxt ? "csv" : "txt"); }));
    atTxt = !atTxt;
  };
  const auto batchTurn = [&] {
    Settle(root);
    KeepBetter(batch, Time([&] { BatchRun(root, journals, atTxt ? "csv" : "txt", quiet); }));
    atTxt = !atTxt;
  };
  for (int run = 0; run < kRuns; ++run) {
    if (run % 2 == 0) {
      plainTurn();
      batchTurn();
    } else {
      batchTurn();
      plainTurn();
    }
  }

  // The same run with --dry-run: the walk and the plan, no rename.
  Timing dry;
  for (int run = 0; run < kRuns; ++run) {
    Settle(root);
    KeepBetter(dry, Time([&] { BatchRun(root, journals, atTxt ? "csv" : "txt", quiet, true); }));
  }

  const double perFile = 1e6 / static_cast<double>(stems.size());
  std::printf("%s: %zu files in %zu folder(s), the better of %d runs each\n", name, stems.size(),
              folders, kRuns);
  std::printf("  batch mode        wall %.3f s (%.2f us per file), cpu %.3f s\n", batch.wall,
              batch.wall * perFile, batch.cpu);
  std::printf("  plain renameat2   wall %.3f s (%.2f us per file), cpu %.3f s\n", plain.wall,
              plain.wall * perFile, plain.cpu);
  std::printf("  ratio             wall %.3f, cpu %.3f   (goal <= 1.15)\n", batch.wall / plain.wall,
              batch.cpu / plain.cpu);
  std::printf("  the same, --dry-run cpu %.3f s (walk, plan, a line per file)\n", dry.cpu);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does before a batch run.
  platform::posix::KeepFreedMemory();
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (!quiet) return 1;
  // A smaller count may be given, for profiling.
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 100'000;
  Scenario("one folder", 1, files, quiet);
  Scenario("spread", std::max<std::size_t>(files / 100, 1), 100, quiet);
  std::fclose(quiet);
  return 0;
}
