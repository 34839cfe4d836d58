// Preview New Names over a large list: how long the dialog takes to open,
// and the longest the window waits between two turns of its event loop
// while the plan is built. Usage: bench_preview [ROWS...] (default 100000
// and 1000000). The files are made in a temporary folder, 1,000 a folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <string>

#include "app/application.h"
#include "app/form1.h"
#include "app/preview_new_names.h"
#include "bench/bench_common.h"

using namespace tessaline;

namespace {

class TimedEventLoop : public platform::EventLoop {
 public:
  std::size_t yields = 0;
  double longestGapMs = 0;
  // Which yield ended the longest gap: tells the pass that holds it.
  std::size_t longestGapBefore = 0;

  void Start() {
    yields = 0;
    longestGapMs = 0;
    longestGapBefore = 0;
    m_last = bench::Clock::now();
  }
  void Yield() override {
    const auto now = bench::Clock::now();
    const double gapMs = std::chrono::duration<double, std::milli>(now - m_last).count();
    ++yields;
    if (gapMs > longestGapMs) {
      longestGapMs = gapMs;
      longestGapBefore = yields;
    }
    QApplication::processEvents();
    m_last = bench::Clock::now();
  }

 private:
  bench::Clock::time_point m_last;
};

// Files f0.txt, f1.txt, ... in folders of 1,000, each listed as a row.
void MakeRows(const QString& root, std::size_t rows, app::Form1& form) {
  const std::string base = QFile::encodeName(root).toStdString();
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string folder = base + "/d" + std::to_string(i / 1000);
    if (i % 1000 == 0) ::mkdir(folder.c_str(), 0700);
    const std::string path = folder + "/f" + std::to_string(i) + ".txt";
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    if (fd >= 0) ::close(fd);
    form.ListView1()->AddRow(path);
  }
}

void Scenario(std::size_t rows, app::Form1& form, TimedEventLoop& loop) {
  QTemporaryDir files;
  form.ListView1()->Clear();
  MakeRows(files.path(), rows, form);
  form.Text1()->SetText("csv");
  ::sync();

  double openSeconds = 0;
  int shownRows = 0;
  bench::Clock::time_point start;
  // Runs inside the dialog's own loop once it is on screen, and paints it.
  QTimer watch;
  watch.setInterval(0);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<app::PreviewDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    watch.stop();
    dialog->repaint();
    openSeconds = bench::SecondsSince(start);
    shownRows = dialog->Model()->rowCount();
    dialog->reject();
  });
  watch.start();
  loop.Start();
  const double cpuBefore = bench::ThreadCpuSeconds();
  start = bench::Clock::now();
  form.PreviewNewNames();
  const double cpu = bench::ThreadCpuSeconds() - cpuBefore;
  std::printf(
      "%8zu rows: open %.3f s (cpu %.3f s), %d rows shown, %zu yields, longest gap %.2f ms "
      "(before yield %zu), peak %.0f MB\n",
      rows, openSeconds, cpu, shownRows, loop.yields, loop.longestGapMs, loop.longestGapBefore,
      bench::PeakMegabytes());
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  app::ConfigureApplication(application);

  QTemporaryDir home;
  TimedEventLoop loop;
  app::Form1Options options;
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

  if (argc > 1) {
    for (int i = 1; i < argc; ++i) Scenario(std::stoul(argv[i]), form, loop);
  } else {
    Scenario(100'000, form, loop);
    Scenario(1'000'000, form, loop);
  }
  std::printf("goal: 100000 rows open in under 1 s; the window never waits a frame (16 ms)\n");
  return 0;
}
