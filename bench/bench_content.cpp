// tessaline-works --by-content --dry-run over 100,000 small files in 1,000
// folders, against a plain loop that opens each of the same files, reads
// its first 4 KB and closes it. The run by content walks the folders, reads
// and judges each file's start, checks the whole plan and prints a line per
// file it would rename (to /dev/null); the loop only reads, knowing every
// name beforehand. The files are small files of the common kinds, each kind
// under its right name, a wrong one and none.
//
// As in bench_batch, every measured run is a process of its own; one run of
// each side first warms the cache, then the two take turns, and the median
// of each side's runs counts. Each run also tells its peak memory.
// Usage: bench_content [FILES [RUNS]] (default 100000 files, 5 runs).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "bench/content_tree.h"
#include "console/batch_command.h"
#include "platform/posix/posix_file_content.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"

extern char** environ;

using namespace tessaline;

namespace {

constexpr int kDefaultRuns = 5;
constexpr std::size_t kPerFolder = 100;
constexpr char kRunFlag[] = "--one-run";

struct Measure {
  double wall = 0;
  double cpu = 0;
  double peakMegabytes = 0;
};

// ---- The measured runs, each in a process of its own ----

void PlainLoop(const std::vector<std::string>& paths) {
  char buffer[4096];
  std::size_t bytes = 0;
  for (const std::string& path : paths) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      std::perror("open");
      std::exit(1);
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) bytes += static_cast<std::size_t>(got);
    ::close(fd);
  }
  if (bytes == 0) std::exit(1);
}

// As the program's --by-content --dry-run does it.
void ContentRun(const std::string& root, const std::string& journals) {
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (!quiet) std::exit(1);
  batch::BatchRequest request;
  request.byContent = true;
  request.dryRun = true;
  request.paths = {root};
  platform::posix::PosixFileSystem disk;
  platform::posix::PosixFileContent content;
  platform::posix::PosixJournalStore store(journals);
  console::ConsoleStreams streams{quiet, stderr, false};
  // Unrecognised and empty files are kept: unchanged, not failed.
  const int status = console::RunBatchCommand(request, disk, disk, store, streams, true, &content);
  std::fclose(quiet);
  if (status != console::kExitAllDone) {
    std::fprintf(stderr, "the run by content failed\n");
    std::exit(1);
  }
}

// bench_content --one-run plain|content ROOT JOURNALS FOLDERS
// Prints "wall cpu peak-MB" of the run on standard output.
int OneRun(char** argv) {
  const std::string side = argv[0];
  const std::string root = argv[1];
  const std::string journals = argv[2];
  const std::size_t folders = std::stoul(argv[3]);
  Measure taken;
  const double cpuStart = bench::ThreadCpuSeconds();
  bench::Clock::time_point start;
  if (side == "plain") {
    // Knowing every name beforehand is the loop's part; only the reads count.
    const std::vector<std::string> paths = bench::ContentPaths(root, folders, kPerFolder);
    start = bench::Clock::now();
    const double cpuBefore = bench::ThreadCpuSeconds();
    PlainLoop(paths);
    taken.wall = bench::SecondsSince(start);
    taken.cpu = bench::ThreadCpuSeconds() - cpuBefore;
  } else {
    start = bench::Clock::now();
    ContentRun(root, journals);
    taken.wall = bench::SecondsSince(start);
    taken.cpu = bench::ThreadCpuSeconds() - cpuStart;
  }
  taken.peakMegabytes = bench::PeakMegabytes();
  std::printf("%.6f %.6f %.1f\n", taken.wall, taken.cpu, taken.peakMegabytes);
  return 0;
}

// ---- The driver ----

Measure Spawn(const std::vector<std::string>& arguments) {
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
  Measure taken;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
      std::sscanf(output.c_str(), "%lf %lf %lf", &taken.wall, &taken.cpu, &taken.peakMegabytes) !=
          3) {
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
  double peak = 0;
  void Add(const Measure& m) {
    wall.push_back(m.wall);
    cpu.push_back(m.cpu);
    peak = std::max(peak, m.peakMegabytes);
  }
};

void PrintLoad(const char* when) {
  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3) {
    std::printf("  load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 6 && std::strcmp(argv[1], kRunFlag) == 0) return OneRun(argv + 2);
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 100'000;
  const int runs = argc > 2 ? std::max(1, std::stoi(argv[2])) : kDefaultRuns;
  const std::size_t folders = std::max<std::size_t>(files / kPerFolder, 1);

  QTemporaryDir rootFolder;
  QTemporaryDir journalFolder;
  const std::string root = QFile::encodeName(rootFolder.path()).toStdString();
  const std::string journals = QFile::encodeName(journalFolder.path()).toStdString();
  const std::size_t made = bench::MakeContentTree(root, folders, kPerFolder).size();
  const std::vector<std::string> common{root, journals, std::to_string(folders)};
  const auto turn = [&](const char* side) {
    std::vector<std::string> arguments{side};
    arguments.insert(arguments.end(), common.begin(), common.end());
    return Spawn(arguments);
  };

  PrintLoad("before");
  // Warm: every file and folder read once by each side.
  turn("plain");
  turn("content");
  Runs plain;
  Runs content;
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) {
      plain.Add(turn("plain"));
      content.Add(turn("content"));
    } else {
      content.Add(turn("content"));
      plain.Add(turn("plain"));
    }
  }
  const double perFile = 1e6 / static_cast<double>(made);
  std::printf("--by-content --dry-run: %zu files in %zu folders, %d fresh processes each, median\n",
              made, folders, runs);
  std::printf("  by content         wall %.3f s (%.2f us per file), cpu %.3f s, peak %.0f MB\n",
              Median(content.wall), Median(content.wall) * perFile, Median(content.cpu),
              content.peak);
  std::printf("  open, read 4 KB    wall %.3f s (%.2f us per file), cpu %.3f s, peak %.0f MB\n",
              Median(plain.wall), Median(plain.wall) * perFile, Median(plain.cpu), plain.peak);
  std::printf("  ratio              wall %.2f, cpu %.2f   (goal <= 1.5; memory goal < 150 MB)\n",
              Median(content.wall) / Median(plain.wall), Median(content.cpu) / Median(plain.cpu));
  PrintLoad("after");
  return 0;
}
