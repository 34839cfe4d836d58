// Drops on the main window's list, end to end through the real window, file
// system, list and event loop: a folder tree of 100,000 files in 10,100
// folders, then the same 100,000 files dropped one by one as an uri-list.
// References, measured in the same run: a plain walk that reads every folder
// once and stats every entry, and a plain stat of every dropped path. Then
// the row drag on a million rows: the time of one exchange at the top of the
// list and at its end, which must not differ.
#include <sys/stat.h>

#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "bench/bench_common.h"
#include "bench/bench_tree.h"
#include "tests/fakes/fake_dialogs.h"
#include "tests/fakes/fake_settings_store.h"
#include "tests/support/test_files.h"

using namespace tessaline;
using testsupport::FileDrag;

namespace {

constexpr std::size_t kTopFolders = 100;
constexpr std::size_t kSubFolders = 100;
constexpr std::size_t kFilesPerFolder = 10;
constexpr std::size_t kListRows = 1'000'000;
constexpr int kMoves = 20'000;

// Every folder below the top ones holds ten files; the top ones hold none.
std::vector<std::string> BuildTree(const std::string& root) {
  std::vector<std::string> files;
  for (std::size_t t = 0; t < kTopFolders; ++t) {
    const std::string top = root + "/project-" + std::to_string(t);
    ::mkdir(top.c_str(), 0755);
    for (std::size_t s = 0; s < kSubFolders; ++s) {
      const std::string sub = top + "/week-" + std::to_string(s);
      ::mkdir(sub.c_str(), 0755);
      for (std::size_t f = 0; f < kFilesPerFolder; ++f) {
        files.push_back(sub + "/report-" + std::to_string(f) + ".txt");
        bench::Touch(files.back());
      }
    }
  }
  return files;
}

std::size_t ReferenceStats(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& path : paths) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) kept.push_back(path);
  }
  return kept.size();
}

// From the drop event to every row in the list.
double TimedDrop(app::Form1& form, const std::vector<std::string>& paths, std::size_t& rows) {
  form.ListView1()->Clear();
  QApplication::processEvents();
  QWidget* target = form.ListView1()->viewport();
  auto data = FileDrag(paths);  // the drag source's work
  const auto start = bench::Clock::now();
  const QPoint point(20, 20);
  QDragEnterEvent enter(point, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(QPointF(point), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  // The drop is handled once the drop event has returned.
  QApplication::processEvents();
  form.ListView1()->Model().Publish();
  QApplication::processEvents();
  rows = form.ListView1()->RowCount();
  return bench::SecondsSince(start);
}

void SendMouse(QWidget* target, QEvent::Type type, const QPoint& point, Qt::MouseButtons buttons) {
  QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)),
                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// Presses the first row in sight and swings the pointer between the next two
// rows: every move exchanges two rows, selects one and asks for a row to be
// made visible.
double MicrosecondsPerMove(platform::qt::FileListView& list) {
  QWidget* viewport = list.viewport();
  const std::size_t top = list.HitTest(5, 1);
  const auto point = [&](std::size_t row) {
    return list.visualRect(list.Model().index(static_cast<int>(row - 1), 0)).center();
  };
  SendMouse(viewport, QEvent::MouseButtonPress, point(top), Qt::LeftButton);
  const QPoint a = point(top + 1);
  const QPoint b = point(top + 2);
  const auto start = bench::Clock::now();
  for (int i = 0; i < kMoves; ++i)
    SendMouse(viewport, QEvent::MouseMove, i % 2 ? a : b, Qt::LeftButton);
  const double seconds = bench::SecondsSince(start);
  SendMouse(viewport, QEvent::MouseButtonRelease, b, Qt::NoButton);
  QApplication::processEvents();
  return seconds / kMoves * 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);

  QTemporaryDir work;
  QTemporaryDir programFolder;
  const std::string root = QFile::encodeName(work.filePath(QStringLiteral("tree"))).toStdString();
  ::mkdir(root.c_str(), 0755);
  auto start = bench::Clock::now();
  const std::vector<std::string> files = BuildTree(root);
  std::printf("drop on the list: %zu files in %zu folders (built in %.1f s)\n", files.size(),
              kTopFolders * kSubFolders + kTopFolders, bench::SecondsSince(start));

  fakes::FakeDialogs dialogs;
  fakes::FakeSettingsStore settings;
  app::Form1Options options;
  options.dialogs = &dialogs;
  options.settings = &settings;
  options.programFolder = QFile::encodeName(programFolder.path()).toStdString();
  app::RealServices real;
  app::Form1 form(real.Complete(options));
  form.show();
  QApplication::processEvents();

  bench::ReferenceWalk(root);  // warms the caches for everyone
  double walk = 1e9;
  double stats = 1e9;
  double folderDrop = 1e9;
  double filesDrop = 1e9;
  std::size_t walked = 0;
  std::size_t statted = 0;
  std::size_t folderRows = 0;
  std::size_t fileRows = 0;
  for (int round = 0; round < 3; ++round) {
    start = bench::Clock::now();
    walked = bench::ReferenceWalk(root);
    walk = std::min(walk, bench::SecondsSince(start));
    start = bench::Clock::now();
    statted = ReferenceStats(files);
    stats = std::min(stats, bench::SecondsSince(start));
    folderDrop = std::min(folderDrop, TimedDrop(form, {root}, folderRows));
    filesDrop = std::min(filesDrop, TimedDrop(form, files, fileRows));
  }
  std::printf("  reference walk         %.3f s   %zu files\n", walk, walked);
  std::printf("  folder dropped         %.3f s   %zu rows   ratio %.2f\n", folderDrop, folderRows,
              folderDrop / walk);
  std::printf("  reference stats        %.3f s   %zu paths\n", stats, statted);
  std::printf("  files dropped          %.3f s   %zu rows   ratio %.2f\n", filesDrop, fileRows,
              filesDrop / stats);

  platform::qt::FileListView& list = *form.ListView1();
  list.Clear();
  for (std::size_t i = 0; i < kListRows; ++i) list.AddRow(bench::RealisticPath(i));
  list.Model().Publish();
  QApplication::processEvents();
  list.EnsureVisible(1);
  QApplication::processEvents();
  const double atTop = MicrosecondsPerMove(list);
  list.EnsureVisible(kListRows);
  QApplication::processEvents();
  const double atEnd = MicrosecondsPerMove(list);
  std::printf("row drag over %zu rows, %d moves each\n", kListRows, kMoves);
  std::printf("  at the top             %.1f us per move\n", atTop);
  std::printf("  at the end             %.1f us per move   ratio %.2f  (goal ~1)\n", atEnd,
              atEnd / atTop);
  std::printf("  error reports %zu, peak memory %.0f MB (whole process)\n",
              dialogs.ErrorReports().size(), bench::PeakMegabytes());
  return 0;
}
