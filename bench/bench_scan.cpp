// "Add All Files In Folder" over a generated tree of 100,000 files in 10,000
// folders, end to end through the main window's command with the real file
// system, the real list and the real event loop (dialogs answered by the
// harness). Reference, measured in the same run: a plain walk that reads
// every folder once and stats every entry.
#include <sys/stat.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "app/application.h"
#include "app/form1.h"
#include "bench/bench_common.h"
#include "bench/bench_tree.h"
#include "platform/posix/posix_file_system.h"
#include "platform/qt/qt_event_loop.h"
#include "tests/fakes/fake_dialogs.h"

using namespace tessaline;

namespace {

constexpr std::size_t kFolders = 10'000;
constexpr std::size_t kFilesPerFolder = 10;
constexpr int kMaxDepth = 5;
constexpr std::size_t kChainDepth = 1'000;

// Folders hang off a random earlier folder no deeper than the limit, so the
// tree is bushy near the top and long-armed below. Every tenth file is a
// text file, a few are hidden, a few have no extension.
std::size_t BuildTree(const std::string& root) {
  static const char* const kExtensions[] = {".jpg", ".pdf", ".doc",  ".log", ".csv",
                                            ".png", ".mp3", ".xlsx", ".zip"};
  std::mt19937 random(2024);
  std::vector<std::string> folders{root};
  std::vector<int> depths{0};
  std::size_t textFiles = 0;
  while (folders.size() <= kFolders) {
    std::size_t parent = random() % folders.size();
    while (depths[parent] >= kMaxDepth) parent = random() % folders.size();
    const std::size_t n = folders.size();
    const std::string name = (n % 97 == 0 ? ".cache-" : "folder-") + std::to_string(n);
    folders.push_back(folders[parent] + "/" + name);
    depths.push_back(depths[parent] + 1);
    ::mkdir(folders.back().c_str(), 0755);
  }
  for (std::size_t f = 1; f < folders.size(); ++f) {
    for (std::size_t i = 0; i < kFilesPerFolder; ++i) {
      const std::size_t n = f * kFilesPerFolder + i;
      std::string name = (n % 53 == 0 ? ".item-" : "item-") + std::to_string(n);
      if (n % 10 == 0) {
        name += ".txt";
        ++textFiles;
      } else if (n % 31 != 0) {
        name += kExtensions[n % 9];
      }
      bench::Touch(folders[f] + "/" + name);
    }
  }
  return textFiles;
}

// A chain of folders `depth` levels deep below `root`, one file in each.
void BuildChain(const std::string& root, std::size_t depth) {
  std::string folder = root;
  for (std::size_t level = 0; level < depth; ++level) {
    folder += "/d";
    ::mkdir(folder.c_str(), 0755);
    bench::Touch(folder + "/f");
  }
}

// The real yield, counted and timed, to tell what the event loop costs, and
// the longest stretch the window went without one.
class TimedEventLoop : public platform::EventLoop {
 public:
  std::size_t yields = 0;
  double seconds = 0;
  double longestGap = 0;
  // The same in processor time of this thread: on a busy machine a wall-clock
  // gap may be time the system gave to other programs.
  double longestWorkGap = 0;

  void Start() {
    yields = 0;
    seconds = 0;
    longestGap = 0;
    longestWorkGap = 0;
    m_lastYield = bench::Clock::now();
    m_lastYieldWork = WorkSeconds();
  }
  void Finish() { Gap(bench::Clock::now()); }

  void Yield() override {
    const auto start = bench::Clock::now();
    Gap(start);
    m_loop.Yield();
    m_lastYield = bench::Clock::now();
    m_lastYieldWork = WorkSeconds();
    seconds += std::chrono::duration<double>(m_lastYield - start).count();
    ++yields;
  }
  bool HandedOver() const override { return m_loop.HandedOver(); }

 private:
  static double WorkSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
  }

  void Gap(bench::Clock::time_point now) {
    longestGap = std::max(longestGap, std::chrono::duration<double>(now - m_lastYield).count());
    longestWorkGap = std::max(longestWorkGap, WorkSeconds() - m_lastYieldWork);
  }

  platform::qt::QtEventLoop m_loop;
  bench::Clock::time_point m_lastYield{};
  double m_lastYieldWork = 0;
};

// The real file system, with the time spent in each operation added up, to
// tell what the scan's time goes to.
class TimedFileSystem : public platform::FileSystem {
 public:
  struct Cost {
    std::size_t calls = 0;
    double seconds = 0;
  };

 private:
  template <class F>
  auto Timed(Cost& cost, F&& operation) {
    const auto start = bench::Clock::now();
    auto result = operation();
    cost.seconds += bench::SecondsSince(start);
    ++cost.calls;
    return result;
  }

  // Listings call back into the scan, which yields; only the listing's own
  // share is counted.
  template <class Item, class F>
  void ListTimed(Cost& cost, const std::function<void(const Item&)>& visit, F&& operation) {
    double inVisits = 0;
    const std::function<void(const Item&)> untimed = [&](const Item& item) {
      const auto start = bench::Clock::now();
      visit(item);
      inVisits += bench::SecondsSince(start);
    };
    const auto start = bench::Clock::now();
    operation(untimed);
    cost.seconds += bench::SecondsSince(start) - inVisits;
    ++cost.calls;
  }

  platform::posix::PosixFileSystem m_files;

 public:
  Cost attributes, openable, openableAttributes, getFolder, listSubFolders, listFiles, realLocation;

  bool IsExistingFile(const std::string& path) override { return m_files.IsExistingFile(path); }
  int Attributes(const std::string& path) override {
    return Timed(attributes, [&] { return m_files.Attributes(path); });
  }
  std::optional<int> OpenableFileAttributes(const std::string& path) override {
    return Timed(openableAttributes, [&] { return m_files.OpenableFileAttributes(path); });
  }
  platform::FolderInfo GetFolder(const std::string& path) override {
    return Timed(getFolder, [&] { return m_files.GetFolder(path); });
  }
  void ListSubFolders(const std::string& path,
                      const std::function<void(const platform::SubFolder&)>& visit) override {
    ListTimed(listSubFolders, visit,
              [&](const auto& untimed) { m_files.ListSubFolders(path, untimed); });
  }
  void ListOpenableFiles(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string& name, platform::AttributeBounds bounds)>& visit,
      const std::function<void(const std::string& name)>& leftOut = {}) override {
    double inVisits = 0;
    const auto start = bench::Clock::now();
    m_files.ListOpenableFiles(
        folder, pattern,
        [&](const std::string& name, platform::AttributeBounds bounds) {
          const auto visitStart = bench::Clock::now();
          visit(name, bounds);
          inVisits += bench::SecondsSince(visitStart);
        },
        leftOut);
    listFiles.seconds += bench::SecondsSince(start) - inVisits;
    ++listFiles.calls;
  }
  void ListEntryNames(const std::string& folder,
                      const std::function<void(const std::string&)>& visit) override {
    m_files.ListEntryNames(folder, visit);
  }
  void HoldFolders(bool hold) override { m_files.HoldFolders(hold); }
  std::string RealLocation(const std::string& path) override {
    return Timed(realLocation, [&] { return m_files.RealLocation(path); });
  }

  // The folder looks of the walk, timed as the path-based ones are.
  class TimedProbe : public platform::FolderProbe {
   public:
    TimedProbe(TimedFileSystem& owner, std::unique_ptr<platform::FolderProbe> probe)
        : m_owner(owner), m_probe(std::move(probe)) {}
    int Attributes(const std::string& path) override {
      return m_owner.Timed(m_owner.attributes, [&] { return m_probe->Attributes(path); });
    }
    platform::FolderInfo GetFolder(const std::string& path) override {
      return m_owner.Timed(m_owner.getFolder, [&] { return m_probe->GetFolder(path); });
    }

   private:
    TimedFileSystem& m_owner;
    std::unique_ptr<platform::FolderProbe> m_probe;
  };
  std::unique_ptr<platform::FolderProbe> ProbeFolders() override {
    return std::make_unique<TimedProbe>(*this, m_files.ProbeFolders());
  }
};

struct Run {
  double seconds = 0;
  std::size_t rows = 0;
  std::size_t yields = 0;
  double yieldSeconds = 0;
  double longestGap = 0;
  double longestWorkGap = 0;
};

Run RunCommand(app::Form1& form, fakes::FakeDialogs& dialogs, TimedEventLoop& eventLoop,
               const std::string& extension, const std::string& folder) {
  form.ListView1()->Clear();
  QApplication::processEvents();
  dialogs.inputResults.push_back(extension);
  dialogs.browseResults.push_back(folder);
  const auto start = bench::Clock::now();
  eventLoop.Start();
  form.PushButton4_Click();
  eventLoop.Finish();
  form.ListView1()->Model().Publish();
  QApplication::processEvents();
  return {bench::SecondsSince(start), form.ListView1()->RowCount(), eventLoop.yields,
          eventLoop.seconds,          eventLoop.longestGap,         eventLoop.longestWorkGap};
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
  const std::size_t textFiles = BuildTree(root);
  std::printf("folder scan: %zu files in %zu folders, depth up to %d (built in %.1f s)\n",
              kFolders * kFilesPerFolder, kFolders, kMaxDepth, bench::SecondsSince(start));

  fakes::FakeDialogs dialogs;
  app::Form1Options options;
  options.dialogs = &dialogs;
  TimedEventLoop eventLoop;
  options.eventLoop = &eventLoop;
  options.programFolder = QFile::encodeName(programFolder.path()).toStdString();
  app::RealServices real;
  real.settingsFile =
      QFile::encodeName(work.filePath(QStringLiteral("settings.ini"))).toStdString();
  options = real.Complete(options);
  app::Form1 form(options);
  form.show();
  QApplication::processEvents();

  bench::ReferenceWalk(root);  // warms the caches for everyone
  double reference = 1e9;
  double referenceText = 1e9;
  std::size_t referenceFiles = 0;
  std::size_t referenceTextFiles = 0;
  for (int round = 0; round < 3; ++round) {
    start = bench::Clock::now();
    referenceFiles = bench::ReferenceWalk(root);
    reference = std::min(reference, bench::SecondsSince(start));
    start = bench::Clock::now();
    referenceTextFiles = bench::ReferenceWalk(root, ".txt");
    referenceText = std::min(referenceText, bench::SecondsSince(start));
  }

  Run every{1e9, 0};
  Run text{1e9, 0};
  for (int round = 0; round < 3; ++round) {
    const Run a = RunCommand(form, dialogs, eventLoop, "*", root);
    if (a.seconds < every.seconds) every = a;
    const Run b = RunCommand(form, dialogs, eventLoop, "txt", root);
    if (b.seconds < text.seconds) text = b;
  }

  std::printf("  reference walk, every file   %.3f s   %zu files\n", reference, referenceFiles);
  std::printf("  reference walk, *.txt        %.3f s   %zu files\n", referenceText,
              referenceTextFiles);
  std::printf("  Add All, \"*\"                 %.3f s   %zu rows   ratio %.2f  (goal <= 2)\n",
              every.seconds, every.rows, every.seconds / reference);
  std::printf("  Add All, \"txt\"               %.3f s   %zu rows   ratio %.2f  (goal <= 2)\n",
              text.seconds, text.rows, text.seconds / referenceText);
  std::printf(
      "  of which in yields: \"*\" %.3f s over %zu yields, \"txt\" %.3f s over %zu yields\n",
      every.yieldSeconds, every.yields, text.yieldSeconds, text.yields);
  std::printf(
      "  longest time without a yield: \"*\" %.1f ms (%.1f ms working), \"txt\" %.1f ms (%.1f ms "
      "working)  (goal <= 50)\n",
      every.longestGap * 1e3, every.longestWorkGap * 1e3, text.longestGap * 1e3,
      text.longestWorkGap * 1e3);
  std::printf("  (%zu text files generated; hidden files, as the walk finds them, are left out)\n",
              textFiles);

  // One more run of each, with every file operation timed.
  for (const char* extension : {"*", "txt"}) {
    TimedFileSystem files;
    fakes::FakeDialogs timedDialogs;
    TimedEventLoop timedLoop;
    app::Form1Options timedOptions = options;
    timedOptions.files = &files;
    timedOptions.dialogs = &timedDialogs;
    timedOptions.eventLoop = &timedLoop;
    app::Form1 timedForm(timedOptions);
    const Run run = RunCommand(timedForm, timedDialogs, timedLoop, extension, root);
    const auto line = [](const char* what, const TimedFileSystem::Cost& cost) {
      std::printf("    %-22s %7zu calls  %.3f s\n", what, cost.calls, cost.seconds);
    };
    std::printf("  where \"%s\" spends its %.3f s:\n", extension, run.seconds);
    line("attribute word", files.attributes);
    line("open test", files.openable);
    line("open + attribute test", files.openableAttributes);
    line("folder facts", files.getFolder);
    line("sub-folder listing", files.listSubFolders);
    line("file listing", files.listFiles);
    line("real location", files.realLocation);
    std::printf("    %-22s %7zu calls  %.3f s\n", "yield", run.yields, run.yieldSeconds);
  }
  // A chain of folders, each inside the last: the walk's nested passes test
  // the deep folders once per level above them.
  const std::string chain = QFile::encodeName(work.filePath(QStringLiteral("chain"))).toStdString();
  ::mkdir(chain.c_str(), 0755);
  BuildChain(chain, kChainDepth);
  bench::ReferenceWalk(chain);
  double chainReference = 1e9;
  std::size_t chainFiles = 0;
  for (int round = 0; round < 3; ++round) {
    start = bench::Clock::now();
    chainFiles = bench::ReferenceWalk(chain);
    chainReference = std::min(chainReference, bench::SecondsSince(start));
  }
  const Run deep = RunCommand(form, dialogs, eventLoop, "*", chain);
  std::printf("folder chain %zu levels deep, one file in each:\n", kChainDepth);
  std::printf("  reference walk               %.3f s   %zu files\n", chainReference, chainFiles);
  std::printf("  Add All, \"*\"                 %.3f s   %zu rows   ratio %.2f  (goal <= 2)\n",
              deep.seconds, deep.rows, deep.seconds / chainReference);
  std::printf("  yields %zu in %.3f s, longest time without one %.1f ms (%.1f ms working)\n",
              deep.yields, deep.yieldSeconds, deep.longestGap * 1e3, deep.longestWorkGap * 1e3);

  std::printf("  error reports %zu, peak memory %.0f MB (whole process)\n",
              dialogs.ErrorReports().size(), bench::PeakMegabytes());
  return 0;
}
