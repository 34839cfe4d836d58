// Renames 100,000 files through the real "Start Renaming" command, in a real
// window on the offscreen platform, once all in one folder and once spread
// over 1,000 folders. Reference: a plain loop of renameat2 over the same
// files in the same run. Also reports the longest time the window went
// without a yield, since the run has to stay responsive throughout.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "bench/bench_common.h"
#include "journal/journaling_file_system.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"

using namespace tessaline;

namespace {

// Every message is answered OK at once; error reports are counted.
class AnsweringDialogs : public platform::Dialogs {
 public:
  std::size_t errorReports = 0;
  std::string lastMessage;

  platform::MessageAnswer ShowMessage(const std::string& text, const std::string&,
                                      platform::MessageButtons,
                                      platform::MessageIcon icon) override {
    if (icon == platform::MessageIcon::Exclamation) ++errorReports;
    lastMessage = text;
    return platform::MessageAnswer::Ok;
  }
  std::string ShowOpen(const platform::OpenFileDialogSettings&) override { return {}; }
  std::string BrowseForFolder(const std::string&, const std::string&) override { return {}; }
  std::string InputBox(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
};

// The real yield, timed: how long each took, and how long the window waited
// between the end of one and the start of the next.
class TimedEventLoop : public platform::EventLoop {
 public:
  std::size_t yields = 0;
  double longestGapMs = 0;
  double longestYieldMs = 0;

  void Reset() {
    yields = 0;
    longestGapMs = 0;
    longestYieldMs = 0;
    m_started = false;
  }

  void Yield() override {
    const auto before = bench::Clock::now();
    if (m_started) {
      longestGapMs = std::max(
          longestGapMs, std::chrono::duration<double, std::milli>(before - m_lastEnd).count());
    }
    QCoreApplication::processEvents();
    m_lastEnd = bench::Clock::now();
    m_started = true;
    ++yields;
    longestYieldMs = std::max(
        longestYieldMs, std::chrono::duration<double, std::milli>(m_lastEnd - before).count());
  }

 private:
  bool m_started = false;
  bench::Clock::time_point m_lastEnd;
};

std::vector<std::string> MakeFiles(const std::string& root, std::size_t folders,
                                   std::size_t perFolder) {
  std::vector<std::string> stems;
  stems.reserve(folders * perFolder);
  for (std::size_t f = 0; f < folders; ++f) {
    std::string folder = root;
    if (folders > 1) {
      folder += "/folder-" + std::to_string(1000 + f);
      QDir().mkpath(QFile::decodeName(folder.c_str()));
    }
    for (std::size_t i = 0; i < perFolder; ++i) {
      std::string stem = folder + "/report-" + std::to_string(100000 + f * perFolder + i) + ".";
      const int fd = ::open((stem + "txt").c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
      if (fd < 0) {
        std::perror("create");
        std::exit(1);
      }
      ::close(fd);
      stems.push_back(std::move(stem));
    }
  }
  return stems;
}

// CPU time of this thread, user and system, in seconds. Other work on a
// shared machine stretches the wall-clock times; this stays put.
double ThreadCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing PlainLoop(const std::vector<std::string>& stems, const char* from, const char* to,
                 bool yield = false) {
  const double cpuStart = ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  for (const std::string& stem : stems) {
    if (::renameat2(AT_FDCWD, (stem + from).c_str(), AT_FDCWD, (stem + to).c_str(),
                    RENAME_NOREPLACE) != 0) {
      std::perror("renameat2");
      std::exit(1);
    }
    if (yield) QCoreApplication::processEvents();
  }
  return {bench::SecondsSince(start), ThreadCpuSeconds() - cpuStart};
}

void Scenario(const char* name, std::size_t folders, std::size_t perFolder, app::Form1& form,
              AnsweringDialogs& dialogs, TimedEventLoop& loop) {
  QTemporaryDir root;
  const std::vector<std::string> stems =
      MakeFiles(QFile::encodeName(root.path()).toStdString(), folders, perFolder);

  // The plain loop takes the files from .txt to .csv, the command brings
  // them back, and the plain loop goes once more for a second reading.
  const Timing plainFirst = PlainLoop(stems, "txt", "csv");

  auto& list = *form.ListView1();
  list.Clear();
  for (const std::string& stem : stems) list.AddRow(stem + "csv");
  form.Text1()->SetText("txt");
  QApplication::processEvents();
  dialogs.errorReports = 0;
  loop.Reset();

  const double cpuStart = ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  form.PushButton2_Click();
  const Timing command{bench::SecondsSince(start), ThreadCpuSeconds() - cpuStart};
  const Timing plainSecond = PlainLoop(stems, "txt", "csv");
  // What the yield alone adds: the plain loop once more, with a yield per file.
  const Timing plainYielding = PlainLoop(stems, "csv", "txt", true);
  const Timing plain{std::min(plainFirst.wall, plainSecond.wall),
                     std::min(plainFirst.cpu, plainSecond.cpu)};

  const double perFile = 1e6 / static_cast<double>(stems.size());
  std::printf("%s: %zu files in %zu folder(s)\n", name, stems.size(), folders);
  std::printf("  Start Renaming    wall %.3f s (%.2f us per file), cpu %.3f s\n", command.wall,
              command.wall * perFile, command.cpu);
  std::printf(
      "  plain renameat2   wall %.3f s (%.2f us per file), cpu %.3f s"
      "   (the faster of two loops)\n",
      plain.wall, plain.wall * perFile, plain.cpu);
  std::printf("  plain + yields    wall %.3f s (%.2f us per file), cpu %.3f s\n",
              plainYielding.wall, plainYielding.wall * perFile, plainYielding.cpu);
  std::printf("  ratio             wall %.2f, cpu %.2f   (goal <= 1.5)\n",
              command.wall / plain.wall, command.cpu / plain.cpu);
  std::printf(
      "  yields            %zu, longest gap between two %.2f ms, longest yield %.2f ms "
      "(goal <= 50 ms)\n",
      loop.yields, loop.longestGapMs, loop.longestYieldMs);
  std::printf("  error reports     %zu, last message \"%s\"\n", dialogs.errorReports,
              dialogs.lastMessage.c_str());
  list.Clear();
}

// The same run with and without its journal, in the same window: the files go
// .txt to .csv without, back with, twice over; the faster of each pair counts.
void JournalCost(app::Form1& form, std::size_t files) {
  QTemporaryDir root;
  const std::vector<std::string> stems =
      MakeFiles(QFile::encodeName(root.path()).toStdString(), 1, files);
  platform::posix::PosixFileSystem posix;
  platform::posix::PosixJournalStore store(
      QFile::encodeName(root.filePath(QStringLiteral("journal"))).toStdString());
  std::size_t told = 0;
  journal::JournalingFileSystem journaled(posix, store, [&](const std::string&) { ++told; });
  const platform::Services& s = form.Services();
  const auto with = [&](platform::FileSystem& renamer) {
    return platform::Services{s.settings,    renamer,          s.dialogs, s.shell,
                              s.eventLoop,   s.errorReport,    s.list,    s.progressBar,
                              s.newExtension, s.pointer,       s.programFolder, s.applicationTitle};
  };
  const platform::Services plainServices = with(posix);
  const platform::Services journalServices = with(journaled);

  const auto run = [&](const platform::Services& services, const char* from, const char* to,
                       bool journal) {
    auto& list = *form.ListView1();
    list.Clear();
    for (const std::string& stem : stems) list.AddRow(stem + from);
    form.Text1()->SetText(to);
    QApplication::processEvents();
    rename::RenameRun renameRun(services);
    const double cpuStart = ThreadCpuSeconds();
    const auto start = bench::Clock::now();
    if (journal) journaled.BeginRun();
    renameRun.Start();
    if (journal) journaled.EndRun();
    return Timing{bench::SecondsSince(start), ThreadCpuSeconds() - cpuStart};
  };
  Timing without{1e9, 1e9};
  Timing withJournal{1e9, 1e9};
  for (int round = 0; round < 2; ++round) {
    const Timing a = run(plainServices, "txt", "csv", false);
    const Timing b = run(journalServices, "csv", "txt", true);
    without = {std::min(without.wall, a.wall), std::min(without.cpu, a.cpu)};
    withJournal = {std::min(withJournal.wall, b.wall), std::min(withJournal.cpu, b.cpu)};
  }
  form.ListView1()->Clear();
  std::printf("run with journal vs without: %zu files in one folder\n", stems.size());
  std::printf("  with journal      wall %.3f s, cpu %.3f s\n", withJournal.wall, withJournal.cpu);
  std::printf("  without           wall %.3f s, cpu %.3f s\n", without.wall, without.cpu);
  std::printf("  ratio             wall %.3f, cpu %.3f   (goal <= 1.10)%s\n",
              withJournal.wall / without.wall, withJournal.cpu / without.cpu,
              told ? "   the journal could not be written" : "");
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  app::ConfigureApplication(application);

  QTemporaryDir home;
  AnsweringDialogs dialogs;
  TimedEventLoop loop;
  app::Form1Options options;
  options.dialogs = &dialogs;
  options.eventLoop = &loop;
  options.programFolder = QFile::encodeName(home.filePath(QStringLiteral("program"))).toStdString();
  options.settingsFile =
      QFile::encodeName(home.filePath(QStringLiteral("config/Quenlark.ini"))).toStdString();
  options.supportAddress = "bench@tessaline.example";
  options.journalFolder = QFile::encodeName(home.filePath(QStringLiteral("journal"))).toStdString();
  QDir().mkpath(home.filePath(QStringLiteral("program")));
  app::Form1 form(options);
  form.show();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();

  // A smaller count may be given, for profiling.
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 100'000;
  Scenario("one folder", 1, files, form, dialogs, loop);
  Scenario("spread", std::max<std::size_t>(files / 100, 1), 100, form, dialogs, loop);
  JournalCost(form, files);
  return 0;
}
