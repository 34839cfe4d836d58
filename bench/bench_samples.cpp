// The sample files' costs: scrambling and unscrambling a long stored list
// through the real event loop (a yield per character), and loading the
// samples into a list that already holds a million rows, where each sample
// is compared with every row. References, measured in the same run: the
// scramble with a yield that does nothing, and the same comparisons on a
// plain vector of strings.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include "bench/bench_common.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/file_list_view.h"
#include "platform/qt/qt_event_loop.h"
#include "samples/sample_files.h"
#include "samples/scramble.h"
#include "tests/fakes/fake_controls.h"
#include "tests/fakes/fake_dialogs.h"
#include "tests/fakes/fake_journal_store.h"
#include "tests/fakes/fake_settings_store.h"
#include "tests/fakes/fake_shell.h"

using namespace tessaline;

namespace {

class NoYield : public platform::EventLoop {
 public:
  void Yield() override {}
};

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication application(argc, argv);
  constexpr std::size_t kListedPaths = 2'000;
  constexpr std::size_t kRows = 1'000'000;
  constexpr std::size_t kSamples = 5;

  platform::qt::FileListView view;
  view.resize(520, 169);
  view.show();
  QApplication::processEvents();

  std::string list;
  for (std::size_t i = 0; i < kListedPaths; ++i) {
    if (!list.empty()) list += '|';
    list += bench::RealisticPath(i);
  }
  platform::qt::QtEventLoop eventLoop;
  auto start = bench::Clock::now();
  const std::string scrambled = samples::ScrambleText(list, samples::kScrambleKey, eventLoop);
  const std::string back = samples::UnscrambleText(scrambled, samples::kScrambleKey, eventLoop);
  const double scrambleSeconds = bench::SecondsSince(start);
  NoYield noYield;
  start = bench::Clock::now();
  samples::UnscrambleText(samples::ScrambleText(list, samples::kScrambleKey, noYield),
                          samples::kScrambleKey, noYield);
  const double noYieldSeconds = bench::SecondsSince(start);

  QTemporaryDir programFolder;
  QDir().mkpath(programFolder.filePath(QStringLiteral("Samples")));
  for (std::size_t i = 0; i < kSamples; ++i) {
    QFile sample(programFolder.filePath(QStringLiteral("Samples/sample-%1.txt").arg(i)));
    sample.open(QIODevice::WriteOnly);
  }
  for (std::size_t i = 0; i < kRows; ++i) view.AddRow(bench::RealisticPath(i));
  view.Model().Publish();
  QApplication::processEvents();

  fakes::FakeSettingsStore settings;
  platform::posix::PosixFileSystem files;
  fakes::FakeDialogs dialogs;
  fakes::FakeShell shell;
  platform::ErrorReport errorReport(dialogs, "");
  fakes::FakeProgressBar progressBar;
  fakes::FakeTextBox newExtension;
  fakes::FakeWindowPointer pointer;
  fakes::FakeJournalStore journals;
  platform::Services services{settings,
                              files,
                              files,
                              journals,
                              dialogs,
                              shell,
                              eventLoop,
                              errorReport,
                              view,
                              progressBar,
                              newExtension,
                              pointer,
                              QFile::encodeName(programFolder.path()).toStdString(),
                              "Tessaline"};
  samples::SaveSampleList(services);
  start = bench::Clock::now();
  samples::LoadSampleFilesCommand(services);
  QApplication::processEvents();
  const double loadSeconds = bench::SecondsSince(start);

  std::vector<std::string> plain;
  plain.reserve(kRows);
  for (std::size_t i = 0; i < kRows; ++i) plain.push_back(bench::RealisticPath(i));
  const std::string missing = services.programFolder + "/Samples/sample-0.txt";
  start = bench::Clock::now();
  std::size_t found = 0;
  for (std::size_t i = 0; i < kSamples; ++i)
    found += std::count(plain.begin(), plain.end(), missing);
  const double plainSeconds = bench::SecondsSince(start);

  std::printf("sample files\n");
  std::printf("  scramble + unscramble %zu characters, yielding: %.3f s (%.2f us a character)%s\n",
              list.size(), scrambleSeconds,
              scrambleSeconds * 1e6 / static_cast<double>(2 * list.size()),
              back == list ? "" : "  ROUND TRIP FAILED");
  std::printf("  the same without yielding:                 %.3f s   ratio %.1f\n", noYieldSeconds,
              scrambleSeconds / noYieldSeconds);
  std::printf("  load %zu samples beside %zu rows:       %.3f s   rows now %zu\n", kSamples, kRows,
              loadSeconds, view.RowCount());
  std::printf("  the same comparisons on a vector:          %.3f s   ratio %.1f%s\n", plainSeconds,
              loadSeconds / plainSeconds, found == 0 ? "" : "  UNEXPECTED MATCH");
  std::printf("  peak memory %.0f MB (whole process)\n", bench::PeakMegabytes());
  return 0;
}
