// Fix Extensions From Content over a long list: how soon the dialog shows
// its first rows with what they hold, how long until every file is read and
// the new names checked, and the longest the window waits between two turns
// of its event loop meanwhile (a timer that fires at every turn measures
// it). Usage: bench_fix_dialog [ROWS...] (default 100000). The files are the
// content benchmark's small files, 1,000 a folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/application.h"
#include "app/fix_from_content.h"
#include "app/form1.h"
#include "bench/bench_common.h"
#include "bench/content_tree.h"

using namespace tessaline;

namespace {

constexpr std::size_t kPerFolder = 1000;

void Scenario(std::size_t rows, app::Form1& form) {
  QTemporaryDir files;
  form.ListView1()->Clear();
  const std::string root = QFile::encodeName(files.path()).toStdString();
  for (const std::string& path :
       bench::MakeContentTree(root, std::max<std::size_t>(rows / kPerFolder, 1), kPerFolder)) {
    form.ListView1()->AddRow(path);
  }
  // A first look at every file, so that the cache is warm as for a second
  // look at a folder.
  for (std::size_t row = 1; row <= form.ListView1()->RowCount(); ++row) {
    QFile file(QFile::decodeName(form.ListView1()->RowText(row).c_str()));
    if (file.open(QIODevice::ReadOnly)) file.read(4096);
  }

  double firstRows = -1;
  double ready = -1;
  double longestGapMs = 0;
  std::size_t turns = 0;
  bench::Clock::time_point start;
  bench::Clock::time_point last;
  // Fires at every turn of whichever event loop runs: the window's yields
  // while the list is read, then the dialog's own.
  QTimer heartbeat;
  heartbeat.setInterval(0);
  QObject::connect(&heartbeat, &QTimer::timeout, [&] {
    const auto now = bench::Clock::now();
    longestGapMs =
        std::max(longestGapMs, std::chrono::duration<double, std::milli>(now - last).count());
    last = now;
    ++turns;
    auto* dialog = qobject_cast<app::ContentFixDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (firstRows < 0 && dialog->Model()->Read() > 0) {
      dialog->repaint();
      firstRows = bench::SecondsSince(start);
    }
    if (ready < 0 && dialog->Ready()) {
      ready = bench::SecondsSince(start);
      dialog->reject();
    }
    last = bench::Clock::now();
  });
  const double cpuBefore = bench::ThreadCpuSeconds();
  start = bench::Clock::now();
  last = start;
  heartbeat.start();
  form.FixExtensionsFromContent();
  heartbeat.stop();
  const double cpu = bench::ThreadCpuSeconds() - cpuBefore;
  std::printf(
      "%8zu rows: first rows shown %.3f s, all read and checked %.3f s (cpu %.3f s), "
      "%zu turns of the event loop, longest gap %.2f ms, peak %.0f MB\n",
      rows, firstRows, ready, cpu, turns, longestGapMs, bench::PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  app::ConfigureApplication(application);

  QTemporaryDir home;
  app::Form1Options options;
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

  double load[3] = {0, 0, 0};
  if (::getloadavg(load, 3) == 3) {
    std::printf("load average before: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Scenario(std::stoul(argv[i]), form);
  } else {
    Scenario(100'000, form);
  }
  if (::getloadavg(load, 3) == 3) {
    std::printf("load average after: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
  }
  std::printf("goal: first rows within 1 s; no gap between turns above 50 ms\n");
  return 0;
}
