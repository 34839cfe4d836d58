// The batch mode (tessaline-works --to EXT FOLDER) over 100,000 files, once
// all in one folder and once spread over 1,000 folders, against a plain loop
// of renameat2 over the same files. The batch run walks the folder, checks
// the whole plan and renames; the loop only renames, knowing every name
// beforehand. The batch run goes through the same file systems as the
// program's: a journal of the run in front of the disk, its journals kept in
// a temporary folder. The same run with --dry-run (walk, plan, and a line per
// file sent to /dev/null) then shows how much of the time comes before the
// first rename, against the reference walk of bench_tree.h (every folder read
// once, every entry looked at) printing the same line per file.
//
// Every measured run is a process of its own, started for that run alone, as
// the program is for each command: a second run in one process would start
// on a heap the first had already grown and faulted in, which no real
// command has. The two sides take turns, and the median of each side's runs
// counts; the best is shown beside it.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/bench_tree.h"
#include "console/batch_command.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"

extern char** environ;

using namespace tessaline;

namespace {

constexpr int kDefaultRuns = 5;
constexpr int kDryRuns = 3;
constexpr char kRunFlag[] = "--one-run";

struct Timing {
  double wall = 0;
  double cpu = 0;
};

template <class F>
Timing Time(F&& work) {
  const double cpuStart = bench::ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  work();
  return {bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpuStart};
}

// ---- The measured runs, each in a process of its own ----

void PlainLoop(const std::vector<std::string>& stems, const char* from, const char* to) {
  for (const std::string& stem : stems) {
    if (::renameat2(AT_FDCWD, (stem + from).c_str(), AT_FDCWD, (stem + to).c_str(),
                    RENAME_NOREPLACE) != 0) {
      std::perror("renameat2");
      std::exit(1);
    }
  }
}

// As the program's batch command does it.
void BatchRun(const std::string& root, const std::string& journals, const char* to, bool dryRun) {
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (!quiet) std::exit(1);
  batch::BatchRequest request;
  request.newExtension = to;
  request.dryRun = dryRun;
  request.paths = {root};
  platform::posix::PosixFileSystem disk;
  platform::posix::PosixJournalStore store(journals);
  console::ConsoleStreams streams{quiet, stderr, false};
  const int status = console::RunBatchCommand(request, disk, disk, store, streams, true);
  std::fclose(quiet);
  if (status != console::kExitAllDone) {
    std::fprintf(stderr, "the batch run failed\n");
    std::exit(1);
  }
}

// The reference walk, with the line a dry run prints for each file.
void ReferenceWalkPrinting(const std::string& root, const char* from, const char* to) {
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (!quiet) std::exit(1);
  const std::string suffix = std::string(".") + from;
  std::size_t found = 0;
  bench::ReferenceWalk(root, suffix, [&](const std::string& path) {
    std::fprintf(quiet, "%s -> %.*s%s\n", path.c_str(),
                 static_cast<int>(path.size() - std::strlen(from)), path.c_str(), to);
    ++found;
  });
  std::fclose(quiet);
  if (found == 0) std::exit(1);
}

// bench_batch --one-run plain|batch|dry|walk ROOT JOURNALS FOLDERS PER-FOLDER FROM TO
// Prints "wall cpu" of the run on standard output.
int OneRun(char** argv) {
  const std::string side = argv[0];
  const std::string root = argv[1];
  const std::string journals = argv[2];
  const std::size_t folders = std::stoul(argv[3]);
  const std::size_t perFolder = std::stoul(argv[4]);
  const char* from = argv[5];
  const char* to = argv[6];
  Timing taken;
  if (side == "plain") {
    // Knowing every name beforehand is the loop's part; only the renames count.
    const std::vector<std::string> stems = bench::RenameStems(root, folders, perFolder);
    taken = Time([&] { PlainLoop(stems, from, to); });
  } else if (side == "walk") {
    taken = Time([&] { ReferenceWalkPrinting(root, from, to); });
  } else {
    taken = Time([&] { BatchRun(root, journals, to, side == "dry"); });
  }
  std::printf("%.6f %.6f\n", taken.wall, taken.cpu);
  return 0;
}

// ---- The driver ----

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

// Starts this program again for one run and reads its timing.
Timing Spawn(const std::vector<std::string>& arguments) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    std::perror("pipe2");
    std::exit(1);
  }
  std::vector<std::string> all{"/proc/self/exe", kRunFlag};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  pid_t child = 0;
  const int error =
      ::posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipeFds[1]);
  if (error != 0) {
    std::fprintf(stderr, "posix_spawn: %s\n", std::strerror(error));
    std::exit(1);
  }
  std::string output;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  Timing taken;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%lf %lf", &taken.wall, &taken.cpu) != 2) {
    std::fprintf(stderr, "a measured run failed\n");
    std::exit(1);
  }
  return taken;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Runs {
  std::vector<double> wall;
  std::vector<double> cpu;
  void Add(const Timing& t) {
    wall.push_back(t.wall);
    cpu.push_back(t.cpu);
  }
  double MedianWall() const { return Median(wall); }
  double MedianCpu() const { return Median(cpu); }
  double BestWall() const { return *std::min_element(wall.begin(), wall.end()); }
  double BestCpu() const { return *std::min_element(cpu.begin(), cpu.end()); }
};

void Scenario(const char* name, std::size_t folders, std::size_t perFolder, int runs) {
  QTemporaryDir rootFolder;
  QTemporaryDir journalFolder;
  const std::string root = QFile::encodeName(rootFolder.path()).toStdString();
  const std::string journals = QFile::encodeName(journalFolder.path()).toStdString();
  const std::size_t files = bench::MakeRenameFiles(root, folders, perFolder).size();

  // Each run turns every file's extension over, so the two sides take the
  // files back and forth: txt to csv, csv to txt.
  bool atTxt = true;
  const auto turn = [&](const char* side) {
    Settle(root);
    const Timing taken =
        Spawn({side, root, journals, std::to_string(folders), std::to_string(perFolder),
               atTxt ? "txt" : "csv", atTxt ? "csv" : "txt"});
    if (std::strcmp(side, "dry") != 0 && std::strcmp(side, "walk") != 0) atTxt = !atTxt;
    return taken;
  };
  Runs plain;
  Runs batch;
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) {
      plain.Add(turn("plain"));
      batch.Add(turn("batch"));
    } else {
      batch.Add(turn("batch"));
      plain.Add(turn("plain"));
    }
  }
  Runs dry;
  Runs walk;
  for (int run = 0; run < kDryRuns; ++run) {
    dry.Add(turn("dry"));
    walk.Add(turn("walk"));
  }

  const double perFile = 1e6 / static_cast<double>(files);
  std::printf("%s: %zu files in %zu folder(s), %d fresh processes each, median (best)\n", name,
              files, folders, runs);
  std::printf(
      "  batch mode        wall %.3f s (%.2f us per file), cpu %.3f s   (best %.3f, %.3f)\n",
      batch.MedianWall(), batch.MedianWall() * perFile, batch.MedianCpu(), batch.BestWall(),
      batch.BestCpu());
  std::printf(
      "  plain renameat2   wall %.3f s (%.2f us per file), cpu %.3f s   (best %.3f, %.3f)\n",
      plain.MedianWall(), plain.MedianWall() * perFile, plain.MedianCpu(), plain.BestWall(),
      plain.BestCpu());
  // The file system's own cost of a rename drifts from turn to turn; each
  // batch run against the plain loop run beside it cancels the drift.
  std::vector<double> wallRatios;
  std::vector<double> cpuRatios;
  for (std::size_t i = 0; i < plain.wall.size(); ++i) {
    wallRatios.push_back(batch.wall[i] / plain.wall[i]);
    cpuRatios.push_back(batch.cpu[i] / plain.cpu[i]);
  }
  std::printf("  ratio of pairs    wall %.3f, cpu %.3f   (median of %zu side-by-side pairs)\n",
              Median(wallRatios), Median(cpuRatios), wallRatios.size());
  std::printf("  ratio             wall %.3f, cpu %.3f   (best %.3f, %.3f)   (goal <= 1.15)\n",
              batch.MedianWall() / plain.MedianWall(), batch.MedianCpu() / plain.MedianCpu(),
              batch.BestWall() / plain.BestWall(), batch.BestCpu() / plain.BestCpu());
  std::printf(
      "  the same, --dry-run cpu %.3f s (walk, plan, a line per file); reference walk and "
      "lines cpu %.3f s; ratio %.2f (goal <= 1.2)\n",
      dry.MedianCpu(), walk.MedianCpu(), dry.MedianCpu() / walk.MedianCpu());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 9 && std::strcmp(argv[1], kRunFlag) == 0) return OneRun(argv + 2);
  // A smaller count may be given, for profiling, and how many runs a side has.
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 100'000;
  const int runs = argc > 2 ? std::max(1, std::stoi(argv[2])) : kDefaultRuns;
  Scenario("one folder", 1, files, runs);
  Scenario("spread", std::max<std::size_t>(files / 100, 1), 100, runs);
  return 0;
}
