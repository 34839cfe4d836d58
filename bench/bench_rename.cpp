// Renames 100,000 files through the real "Start Renaming" command, in a real
// window with the program's own yield, once all in one folder and once spread
// over 1,000 folders. Reference: a plain loop of renameat2 over the same
// files in the same run. Also reports the longest time the window went
// without a yield, since the run has to stay responsive throughout.
//
// The window is on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise; bench/rename_accessible.sh runs it on an X server with an
// accessibility bus listening.
#include <fcntl.h>
#include <unistd.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "bench/bench_common.h"
#include "bench/bench_tree.h"
#include "platform/dialogs.h"
#include "platform/event_loop.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "platform/qt/qt_event_loop.h"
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

// The program's own yield, timed: the longest time between the end of one
// yield and the start of the next (a row's work), and the longest the window
// went without a pass through its event loop.
class TimedEventLoop : public platform::EventLoop {
 public:
  std::size_t yields = 0;
  double longestGapMs = 0;
  double longestWaitMs = 0;

  TimedEventLoop() {
    // A zero-delay timer runs on every pass through the event loop.
    m_pass.setInterval(0);
    QObject::connect(&m_pass, &QTimer::timeout, [this] {
      const auto now = bench::Clock::now();
      longestWaitMs = std::max(longestWaitMs, MsBetween(m_lastPass, now));
      m_lastPass = now;
    });
  }

  void Start() {
    yields = 0;
    longestGapMs = 0;
    longestWaitMs = 0;
    m_started = false;
    m_lastPass = bench::Clock::now();
    m_pass.start();
  }
  void Stop() {
    m_pass.stop();
    longestWaitMs = std::max(longestWaitMs, MsBetween(m_lastPass, bench::Clock::now()));
  }

  void Yield() override {
    const auto before = bench::Clock::now();
    if (m_started) longestGapMs = std::max(longestGapMs, MsBetween(m_lastEnd, before));
    m_real.Yield();
    m_lastEnd = bench::Clock::now();
    m_started = true;
    ++yields;
  }

 private:
  static double MsBetween(bench::Clock::time_point from, bench::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
  }

  platform::qt::QtEventLoop m_real;
  QTimer m_pass;
  bool m_started = false;
  bench::Clock::time_point m_lastEnd;
  bench::Clock::time_point m_lastPass;
};

void SyncFileSystem(const QString& folder) {
  const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::syncfs(fd);
  ::close(fd);
}

struct Timing {
  double wall = 0;
  double cpu = 0;
};

Timing Better(const Timing& a, const Timing& b) {
  return {std::min(a.wall, b.wall), std::min(a.cpu, b.cpu)};
}

constexpr Timing kNotYet{1e300, 1e300};

Timing PlainLoop(const std::vector<std::string>& stems, const std::string& from,
                 const std::string& to, bool yield = false) {
  const double cpuStart = bench::ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  for (const std::string& stem : stems) {
    if (::renameat2(AT_FDCWD, (stem + from).c_str(), AT_FDCWD, (stem + to).c_str(),
                    RENAME_NOREPLACE) != 0) {
      std::perror("renameat2");
      std::exit(1);
    }
    if (yield) QCoreApplication::processEvents();
  }
  return {bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpuStart};
}

// "Start Renaming" over the files, listed with the extension `from`.
Timing Command(const std::vector<std::string>& stems, const std::string& from,
               const std::string& to, app::Form1& form, TimedEventLoop& loop) {
  auto& list = *form.ListView1();
  list.Clear();
  for (const std::string& stem : stems) list.AddRow(stem + from);
  form.Text1()->SetText(to);
  QApplication::processEvents();
  loop.Start();
  const double cpuStart = bench::ThreadCpuSeconds();
  const auto start = bench::Clock::now();
  form.PushButton2_Click();
  const Timing taken{bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpuStart};
  loop.Stop();
  list.Clear();
  return taken;
}

void Scenario(const char* name, std::size_t folders, std::size_t perFolder, app::Form1& form,
              AnsweringDialogs& dialogs, TimedEventLoop& loop) {
  QTemporaryDir root;
  const std::vector<std::string> stems =
      bench::MakeRenameFiles(QFile::encodeName(root.path()).toStdString(), folders, perFolder);

  // Three rounds, each taking every file to the other extension twice: once
  // by the command and once by the plain loop, which goes first in every
  // other round so neither side always meets the file system in the state
  // the other left. The better time of each side counts.
  dialogs.errorReports = 0;
  std::string from = "txt";
  std::string to = "csv";
  Timing command = kNotYet;
  Timing plain = kNotYet;
  double longestGapMs = 0;
  double longestWaitMs = 0;
  std::size_t yields = 0;
  for (int round = 0; round < 3; ++round) {
    for (int side = 0; side < 2; ++side) {
      // Each side starts with the earlier renames written out, rather than
      // one paying for the other's in the file system's journal.
      SyncFileSystem(root.path());
      if ((side == 0) == (round % 2 == 0)) {
        command = Better(command, Command(stems, from, to, form, loop));
        longestGapMs = std::max(longestGapMs, loop.longestGapMs);
        longestWaitMs = std::max(longestWaitMs, loop.longestWaitMs);
        yields = loop.yields;
      } else {
        plain = Better(plain, PlainLoop(stems, from, to));
      }
      std::swap(from, to);
    }
  }
  // What a pass through the event loop for every file costs on its own.
  const Timing plainYielding = PlainLoop(stems, from, to, true);

  const double perFile = 1e6 / static_cast<double>(stems.size());
  std::printf("%s: %zu files in %zu folder(s)\n", name, stems.size(), folders);
  std::printf("  Start Renaming    wall %.3f s (%.2f us per file), cpu %.3f s   (best of 3)\n",
              command.wall, command.wall * perFile, command.cpu);
  std::printf("  plain renameat2   wall %.3f s (%.2f us per file), cpu %.3f s   (best of 3)\n",
              plain.wall, plain.wall * perFile, plain.cpu);
  std::printf("  plain + passes    wall %.3f s (%.2f us per file), cpu %.3f s\n",
              plainYielding.wall, plainYielding.wall * perFile, plainYielding.cpu);
  std::printf("  ratio             wall %.2f, cpu %.2f   (goal <= 1.25)\n",
              command.wall / plain.wall, command.cpu / plain.cpu);
  std::printf(
      "  yields            %zu a run, longest gap between two %.2f ms, longest without an "
      "event-loop pass %.2f ms (goal <= 50 ms)\n",
      yields, longestGapMs, longestWaitMs);
  std::printf("  error reports     %zu, last message \"%s\"\n", dialogs.errorReports,
              dialogs.lastMessage.c_str());
}

// The same run with and without its journal, in the same window: the files go
// .txt to .csv without, back with, twice over; the faster of each pair counts.
void JournalCost(app::Form1& form, std::size_t files) {
  QTemporaryDir root;
  const std::vector<std::string> stems =
      bench::MakeRenameFiles(QFile::encodeName(root.path()).toStdString(), 1, files);
  std::size_t told = 0;
  const auto run = [&](const char* from, const char* to, bool journal) {
    auto& list = *form.ListView1();
    list.Clear();
    for (const std::string& stem : stems) list.AddRow(stem + from);
    form.Text1()->SetText(to);
    QApplication::processEvents();
    rename::RenameRun renameRun(form.Services(), journal, [&](const std::string&) { ++told; });
    const double cpuStart = bench::ThreadCpuSeconds();
    const auto start = bench::Clock::now();
    renameRun.Start();
    return Timing{bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpuStart};
  };
  Timing without{1e9, 1e9};
  Timing withJournal{1e9, 1e9};
  // Each round's two runs side by side: the ratio of each pair cancels the
  // file system's drift from round to round, and their median counts.
  std::vector<double> wallRatios;
  std::vector<double> cpuRatios;
  for (int round = 0; round < 5; ++round) {
    const bool journalFirst = round % 2 == 1;
    const Timing b = journalFirst ? run("txt", "csv", true) : Timing{};
    const Timing a = run(journalFirst ? "csv" : "txt", journalFirst ? "txt" : "csv", false);
    const Timing c = journalFirst ? b : run("csv", "txt", true);
    without = {std::min(without.wall, a.wall), std::min(without.cpu, a.cpu)};
    withJournal = {std::min(withJournal.wall, c.wall), std::min(withJournal.cpu, c.cpu)};
    wallRatios.push_back(c.wall / a.wall);
    cpuRatios.push_back(c.cpu / a.cpu);
  }
  const auto median = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  form.ListView1()->Clear();
  std::printf("run with journal vs without: %zu files in one folder\n", stems.size());
  std::printf("  with journal      wall %.3f s, cpu %.3f s\n", withJournal.wall, withJournal.cpu);
  std::printf("  without           wall %.3f s, cpu %.3f s\n", without.wall, without.cpu);
  std::printf("  ratio             wall %.3f, cpu %.3f   (best of each side)\n",
              withJournal.wall / without.wall, withJournal.cpu / without.cpu);
  std::printf("  ratio of pairs    wall %.3f, cpu %.3f   (median of %zu rounds; goal <= 1.10)%s\n",
              median(wallRatios), median(cpuRatios), wallRatios.size(),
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
  options.supportAddress = "bench@tessaline.example";
  app::RealServices real;
  real.settingsFile =
      QFile::encodeName(home.filePath(QStringLiteral("config/Quenlark.ini"))).toStdString();
  real.journalFolder = QFile::encodeName(home.filePath(QStringLiteral("journal"))).toStdString();
  QDir().mkpath(home.filePath(QStringLiteral("program")));
  app::Form1 form(real.Complete(options));
  form.show();
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
  std::printf("window on %s, accessibility %s\n", qPrintable(QGuiApplication::platformName()),
              QAccessible::isActive() ? "active" : "inactive");

  // A smaller count may be given, for profiling, and "journal" after it for
  // the journal's row alone, so that it can be measured in fresh processes
  // taking turns with another build.
  const std::size_t files = argc > 1 ? std::stoul(argv[1]) : 100'000;
  const bool journalOnly = argc > 2 && std::strcmp(argv[2], "journal") == 0;
  if (!journalOnly) {
    Scenario("one folder", 1, files, form, dialogs, loop);
    Scenario("spread", std::max<std::size_t>(files / 100, 1), 100, form, dialogs, loop);
  }
  JournalCost(form, files);
  return 0;
}
