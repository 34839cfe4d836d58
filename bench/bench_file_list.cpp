// Appends a million rows to the real list control, shown on screen, yielding
// to the event loop as a folder scan does, and reports time, the longest gap
// between two yields and the process's peak memory. Reference: the same
// paths appended to a plain vector of strings in the same run.
#include <QApplication>
#include <algorithm>
#include <vector>

#include "bench/bench_common.h"
#include "platform/qt/file_list_view.h"

using namespace tessaline;

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  constexpr std::size_t kRows = 1'000'000;
  constexpr std::size_t kRowsPerYield = 10;  // a folder's worth of files

  platform::qt::FileListView view;
  view.resize(520, 169);
  view.Model().SetHeader(QStringLiteral("File(s)"));
  view.show();
  QApplication::processEvents();

  const auto start = bench::Clock::now();
  double longestYieldMs = 0;
  for (std::size_t i = 0; i < kRows; ++i) {
    view.AddRow(bench::RealisticPath(i));
    if (i % kRowsPerYield == kRowsPerYield - 1) {
      const auto before = bench::Clock::now();
      QApplication::processEvents();
      longestYieldMs = std::max(longestYieldMs, bench::SecondsSince(before) * 1000);
    }
  }
  view.Model().Publish();
  QApplication::processEvents();
  const double listSeconds = bench::SecondsSince(start);
  const double peak = bench::PeakMegabytes();

  const auto referenceStart = bench::Clock::now();
  {
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < kRows; ++i) plain.push_back(bench::RealisticPath(i));
  }
  const double referenceSeconds = bench::SecondsSince(referenceStart);

  std::printf("file list: %zu rows, a yield every %zu rows\n", kRows, kRowsPerYield);
  std::printf("  list control      %.3f s   (goal < 1 s)\n", listSeconds);
  std::printf("  plain vector      %.3f s   ratio %.2f\n", referenceSeconds,
              listSeconds / referenceSeconds);
  std::printf("  longest yield     %.2f ms\n", longestYieldMs);
  std::printf("  peak memory       %.0f MB  (whole process; goal < 200 MB)\n", peak);
  std::printf("  rows shown        %d\n", view.Model().rowCount());
  return 0;
}
