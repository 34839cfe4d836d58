#include <QTest>
#include <algorithm>
#include <atomic>

#include "batch/batch_run.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "rename/rename_plan.h"

using namespace tessaline;
using fakes::FakeFileSystem;
using platform::Failure;
using Lines = std::vector<std::string>;

Q_DECLARE_METATYPE(Lines)

namespace {

class RecordingObserver : public batch::BatchObserver {
 public:
  Lines lines;
  Lines skipped;
  std::vector<std::size_t> progress;
  std::size_t total = 0;

  void WouldRename(const std::string& path, const std::string& target) override {
    lines.push_back(path + " -> " + target);
  }
  void Failed(const std::string& path, const std::string& reason) override {
    lines.push_back(path + ": " + reason);
  }
  void Skipped(const std::string& path, const std::string& reason) override {
    skipped.push_back(path + ": " + reason);
  }
  void Progress(std::size_t done, std::size_t all) override {
    progress.push_back(done);
    total = all;
  }
  void SkippedFolder(const std::string& folder, const std::string& reason) override {
    skipped.push_back(folder + ": folder, " + reason);
  }
};

Lines Listed(const platform::PackedStrings& paths) {
  Lines lines;
  for (std::size_t i = 0; i < paths.Count(); ++i) lines.emplace_back(paths.At(i));
  return lines;
}

// A tree with one of everything the walk's admission rule looks at.
void BuildTree(FakeFileSystem& files) {
  files.AddFile("/home/ana/project/a.txt");
  files.AddFile("/home/ana/project/~a.txt.lock");
  files.AddFile("/home/ana/project/b.log");
  files.AddFile("/home/ana/project/readme");
  files.AddFile("/home/ana/project/sub/c.TXT");
  files.AddFile("/home/ana/project/sub/d.csv");
  files.AddFile("/home/ana/single.log");
}

std::vector<std::string> NewNames(FakeFileSystem& files) {
  return files.Children("/home/ana/project");
}

}  // namespace

class TestBatchRun : public QObject {
  Q_OBJECT

 private slots:
  // Folders are walked as Add All Files In Folder walks them, the filter
  // standing for its answer; a file named by itself is always taken.
  void namedFilesAndWalkedFoldersAreListed_data() {
    QTest::addColumn<Lines>("filters");
    QTest::addColumn<Lines>("rows");
    QTest::newRow("filter/every file")
        << Lines{"*"} << Lines{"/home/ana/single.log",        "/home/ana/project/a.txt",
                               "/home/ana/project/b.log",     "/home/ana/project/readme",
                               "/home/ana/project/sub/c.TXT", "/home/ana/project/sub/d.csv"};
    QTest::newRow("filter/one extension in any case")
        << Lines{"txt"}
        << Lines{"/home/ana/single.log", "/home/ana/project/a.txt", "/home/ana/project/sub/c.TXT"};
    QTest::newRow("filters/any of them, in name order")
        << Lines{"log", "txt"}
        << Lines{"/home/ana/single.log", "/home/ana/project/a.txt", "/home/ana/project/b.log",
                 "/home/ana/project/sub/c.TXT"};
    QTest::newRow("filters/overlapping ones take a file once")
        << Lines{"TXT", "txt", "t?t", "csv"}
        << Lines{"/home/ana/single.log", "/home/ana/project/a.txt", "/home/ana/project/sub/c.TXT",
                 "/home/ana/project/sub/d.csv"};
    QTest::newRow("filters/one taking every file")
        << Lines{"txt", "*"} << Lines{"/home/ana/single.log",        "/home/ana/project/a.txt",
                                      "/home/ana/project/b.log",     "/home/ana/project/readme",
                                      "/home/ana/project/sub/c.TXT", "/home/ana/project/sub/d.csv"};
    QTest::newRow("filters/none matching") << Lines{"md", "doc"} << Lines{"/home/ana/single.log"};
  }

  void namedFilesAndWalkedFoldersAreListed() {
    QFETCH(Lines, filters);
    QFETCH(Lines, rows);
    fakes::FakeServices fake;
    BuildTree(fake.files);
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.filters = filters;
    request.paths = {"/home/ana/single.log", "/home/ana/project"};
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)), rows);
    QVERIFY(observer.lines.empty());
  }

  // Each walked folder's files come in name order, letter case ignored, as
  // Add All Files In Folder takes them, whatever order the listing gives.
  void walkedFilesComeInNameOrder() {
    fakes::FakeServices fake;
    for (const char* path : {"/t/b.txt", "/t/C.txt", "/t/a.txt", "/t/s/Z.txt", "/t/s/y.txt"}) {
      fake.files.AddFile(path);
    }
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/t"};
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)),
             (Lines{"/t/a.txt", "/t/b.txt", "/t/C.txt", "/t/s/y.txt", "/t/s/Z.txt"}));
  }

  // A walked folder's file is admitted by its name, the open test and its
  // attribute word, as Add All Files In Folder admits it.
  void foundFilesAreAdmittedAsAddAllAdmitsThem_data() {
    QTest::addColumn<int>("word");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<bool>("wordFails");
    QTest::addColumn<Lines>("rows");
    QTest::addColumn<Lines>("reports");
    QTest::addColumn<Lines>("skipped");
    const std::string file = "/home/ana/w/.notes";
    const std::string tilde = "/home/ana/w/~.notes: name begins with ~";
    const int hidden = platform::kAttrHidden;
    const int archive = platform::kAttrArchive;
    const int readOnly = platform::kAttrReadOnly;
    QTest::newRow("word/plain") << archive << true << false << Lines{file} << Lines{}
                                << Lines{tilde};
    QTest::newRow("word/hidden archive") << hidden + archive << true << false << Lines{} << Lines{}
                                         << Lines{file + ": hidden file", tilde};
    QTest::newRow("word/hidden archive read-only")
        << hidden + archive + readOnly << true << false << Lines{file} << Lines{} << Lines{tilde};
    QTest::newRow("open/not openable")
        << archive << false << false << Lines{} << Lines{} << Lines{tilde};
    QTest::newRow("word/unreadable") << archive << true << true << Lines{}
                                     << Lines{file + ": Permission denied"} << Lines{tilde};
  }

  void foundFilesAreAdmittedAsAddAllAdmitsThem() {
    QFETCH(int, word);
    QFETCH(bool, openable);
    QFETCH(bool, wordFails);
    QFETCH(Lines, rows);
    QFETCH(Lines, reports);
    QFETCH(Lines, skipped);
    fakes::FakeServices fake;
    fake.files.AddFile("/home/ana/w/.notes", word, openable);
    fake.files.AddFile("/home/ana/w/~.notes");
    if (wordFails) {
      fake.files.FailOn(FakeFileSystem::Op::Attributes, "/home/ana/w/.notes",
                        Failure(platform::kErrPermissionDenied, "Permission denied"));
    }
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/home/ana/w"};
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)), rows);
    QCOMPARE(observer.lines, reports);
    QCOMPARE(summary.failed, reports.size());
    QCOMPARE(observer.skipped, skipped);
    QCOMPARE(summary.skipped, skipped.size());
  }

  // Every file of a walked folder that the walk leaves out is told with its
  // reason, in name order with the rest, and counted once; a file that the
  // filters do not take is not skipped, just not asked for.
  void leftOutFilesAreToldAndCounted_data() {
    QTest::addColumn<Lines>("filters");
    QTest::addColumn<Lines>("rows");
    QTest::addColumn<Lines>("skipped");
    QTest::newRow("filter/every file")
        << Lines{"*"} << Lines{"/w/a.txt", "/w/b.log", "/w/sub/c.txt"}
        << Lines{"/w/.bashrc: hidden file", "/w/caf\xe9.txt: name is not UTF-8",
                 "/w/~a.txt: name begins with ~", "/w/sub/\xff.log: name is not UTF-8"};
    QTest::newRow("filter/one extension")
        << Lines{"txt"} << Lines{"/w/a.txt", "/w/sub/c.txt"}
        << Lines{"/w/caf\xe9.txt: name is not UTF-8", "/w/~a.txt: name begins with ~"};
    QTest::newRow("filters/overlapping ones tell a file once")
        << Lines{"txt", "TXT", "log"} << Lines{"/w/a.txt", "/w/b.log", "/w/sub/c.txt"}
        << Lines{"/w/caf\xe9.txt: name is not UTF-8", "/w/~a.txt: name begins with ~",
                 "/w/sub/\xff.log: name is not UTF-8"};
    QTest::newRow("filters/none matching") << Lines{"md"} << Lines{} << Lines{};
  }

  void leftOutFilesAreToldAndCounted() {
    QFETCH(Lines, filters);
    QFETCH(Lines, rows);
    QFETCH(Lines, skipped);
    fakes::FakeServices fake;
    fake.files.AddFile("/w/~a.txt");
    fake.files.AddFile("/w/caf\xe9.txt");
    fake.files.AddFile("/w/b.log");
    fake.files.AddFile("/w/.bashrc", platform::kAttrHidden | platform::kAttrArchive);
    fake.files.AddFile("/w/a.txt");
    fake.files.AddFile("/w/sub/\xff.log");
    fake.files.AddFile("/w/sub/c.txt");
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.filters = filters;
    request.paths = {"/w"};
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)), rows);
    QCOMPARE(observer.skipped, skipped);
    QCOMPARE(summary.skipped, skipped.size());
    QCOMPARE(observer.lines, Lines{});
    QCOMPARE(summary.failed, std::size_t{0});
  }

  // A file named by itself is taken whatever its name and word, as a file
  // dropped by itself is listed.
  void namedFilesAreNeverSkipped() {
    fakes::FakeServices fake;
    fake.files.AddFile("/w/~a.txt");
    fake.files.AddFile("/w/.bashrc", platform::kAttrHidden | platform::kAttrArchive);
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w/~a.txt", "/w/.bashrc"};
    RecordingObserver observer;
    const batch::BatchSummary summary = batch::RunBatch(fake.services, request, observer);
    QCOMPARE(observer.skipped, Lines{});
    QCOMPARE(summary.skipped, std::size_t{0});
    QCOMPARE(summary.renamed, std::size_t{2});
  }

  // The run's journal is closed however the run leaves: here an exception
  // out of the front end's progress line after the first rename. The
  // journal ends with that rename; the one recorded ahead of it and never
  // made finds its file under its old name.
  void aRunLeftByAnExceptionStillEndsItsJournal() {
    fakes::FakeServices fake;
    fake.files.AddFile("/w/a.txt");
    fake.files.AddFile("/w/b.txt");
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w/a.txt", "/w/b.txt"};
    struct Interrupted {};
    struct ThrowingObserver : RecordingObserver {
      void Progress(std::size_t, std::size_t) override { throw Interrupted{}; }
    } observer;
    QVERIFY_THROWS_EXCEPTION(
        Interrupted, batch::RunBatch(fake.services, request, observer, {&fake.journals, {}}));

    QCOMPARE(fake.journals.files.size(), std::size_t{1});
    const journal::Journal written = journal::ReadJournal(fake.journals.files.begin()->second);
    QVERIFY(written.finished);
    QCOMPARE(written.run.origin, journal::RunOrigin::CommandLine);
    QCOMPARE(written.entries.size(), std::size_t{2});
    QVERIFY(fake.files.Exists("/w/a.csv"));
    QVERIFY(fake.files.Exists("/w/b.txt"));
  }

  // A dry run keeps no journal; a real one records what the walk's own
  // listings showed of each file, with no look at any.
  void aRealRunIsRecordedFromItsOwnListings() {
    fakes::FakeServices fake;
    for (int i = 0; i < 40; ++i) fake.files.AddFile("/w/f" + std::to_string(i) + ".txt");
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w"};
    request.dryRun = true;
    RecordingObserver observer;
    batch::RunBatch(fake.services, request, observer, {&fake.journals, {}});
    QVERIFY(fake.journals.files.empty());

    request.dryRun = false;
    fake.files.calls.clear();
    batch::RunBatch(fake.services, request, observer, {&fake.journals, {}});
    for (const auto& call : fake.files.calls) QVERIFY(call.first != FakeFileSystem::Op::Look);
    const journal::Journal written = journal::ReadJournal(fake.journals.files.begin()->second);
    QCOMPARE(written.entries.size(), std::size_t{40});
    for (const journal::JournalEntry& entry : written.entries) {
      QCOMPARE(entry.file.inode, fake.files.InodeOf(entry.newPath));
    }
    // The records went ahead of the renames in one write, and the end in
    // another.
    QCOMPARE(fake.journals.writes, std::size_t{2});
  }

  // A folder that cannot be read, named or met in a walked tree, is one
  // failure, told once with its cause; the rest of the tree still comes.
  void unreadFoldersAreFailures_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<Lines>("rows");
    QTest::addColumn<Lines>("reports");
    const auto subFolders = static_cast<int>(FakeFileSystem::Op::ListSubFolders);
    const auto files = static_cast<int>(FakeFileSystem::Op::ListFiles);
    QTest::newRow("named/sub-folders denied")
        << subFolders << std::string("/w") << Lines{} << Lines{"/w: Permission denied"};
    QTest::newRow("in tree/sub-folders denied")
        << subFolders << std::string("/w/locked") << Lines{"/w/a.txt", "/w/open/c.txt"}
        << Lines{"/w/locked: Permission denied"};
    QTest::newRow("in tree/files denied")
        << files << std::string("/w/locked") << Lines{"/w/a.txt", "/w/open/c.txt"}
        << Lines{"/w/locked: Permission denied"};
  }

  void unreadFoldersAreFailures() {
    QFETCH(int, op);
    QFETCH(std::string, folder);
    QFETCH(Lines, rows);
    QFETCH(Lines, reports);
    fakes::FakeServices fake;
    fake.files.AddFile("/w/a.txt");
    fake.files.AddFile("/w/locked/b.txt");
    fake.files.AddFile("/w/open/c.txt");
    fake.files.FailOn(static_cast<FakeFileSystem::Op>(op), folder,
                      Failure(platform::kErrPermissionDenied, "Permission denied"));
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w"};
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)), rows);
    QCOMPARE(observer.lines, reports);
    QCOMPARE(summary.failed, reports.size());
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{0});
  }

  // A listing that fails otherwise leaves the folder in the walk, and its
  // files are asked for again: the failure is still told only once.
  void aFolderFailingTwiceIsToldOnce() {
    fakes::FakeServices fake;
    fake.files.AddFile("/w/a.txt");
    fake.files.AddFile("/w/odd/b.txt");
    const Failure ioError(platform::kErrOther, "Input/output error");
    fake.files.FailOn(FakeFileSystem::Op::ListSubFolders, "/w/odd", ioError);
    fake.files.FailOn(FakeFileSystem::Op::ListFiles, "/w/odd/", ioError);
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w"};
    RecordingObserver observer;
    const batch::BatchSummary summary = batch::RunBatch(fake.services, request, observer);
    QCOMPARE(observer.lines, Lines{"/w/odd: Input/output error"});
    QCOMPARE(summary.failed, std::size_t{1});
    QCOMPARE(summary.renamed, std::size_t{1});
  }

  void aRunRenamesWhatItCanAndReportsTheRest() {
    fakes::FakeServices fake;
    BuildTree(fake.files);
    fake.files.AddFile("/home/ana/project/sub/c.csv");
    fake.files.FailOn(FakeFileSystem::Op::Rename, "/home/ana/project/b.log",
                      Failure(platform::kErrPermissionDenied, "Permission denied"));
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/home/ana/missing.txt", "/home/ana/project"};
    RecordingObserver observer;
    const batch::BatchSummary summary = batch::RunBatch(fake.services, request, observer);

    QCOMPARE(observer.lines,
             (Lines{"/home/ana/missing.txt: No such file or directory",
                    "/home/ana/project/b.log: Permission denied",
                    "/home/ana/project/sub/c.TXT: " + std::string(rename::kTargetExists)}));
    QCOMPARE(summary.renamed, std::size_t{2});
    QCOMPARE(summary.unchanged, std::size_t{2});
    QCOMPARE(summary.skipped, std::size_t{1});
    QCOMPARE(summary.failed, std::size_t{3});
    QCOMPARE(NewNames(fake.files), (Lines{"~a.txt.lock", "b.log", "sub", "a.csv", "readme.csv"}));
    QCOMPARE(fake.files.Children("/home/ana/project/sub"), (Lines{"c.TXT", "d.csv", "c.csv"}));
    QCOMPARE(observer.progress, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(observer.total, std::size_t{6});
  }

  // Asked to stop (Ctrl+C), the run stops before its next file, says after
  // how many of how many, and ends its journal as at any end: the journal
  // holds what was renamed and nothing is left open.
  void aStopTakesEffectAtTheNextFile() {
    fakes::FakeServices fake;
    for (const char* path : {"/w/a.txt", "/w/b.txt", "/w/c.txt", "/w/d.txt"}) {
      fake.files.AddFile(path);
    }
    std::atomic<bool> stop{false};
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w"};
    request.stop = &stop;
    struct StoppingObserver : RecordingObserver {
      std::atomic<bool>* stop = nullptr;
      void Progress(std::size_t done, std::size_t all) override {
        RecordingObserver::Progress(done, all);
        if (done == 2) stop->store(true);
      }
    } observer;
    observer.stop = &stop;
    const batch::BatchSummary summary =
        batch::RunBatch(fake.services, request, observer, {&fake.journals, {}});

    QVERIFY(summary.stopped);
    QCOMPARE(summary.done, std::size_t{2});
    QCOMPARE(summary.total, std::size_t{4});
    QCOMPARE(summary.renamed, std::size_t{2});
    QCOMPARE(fake.files.Children("/w"), (Lines{"c.txt", "d.txt", "a.csv", "b.csv"}));
    QCOMPARE(fake.journals.files.size(), std::size_t{1});
    // The journal ended with the run: the two renames recorded ahead and
    // never made find their files under their old names.
    const journal::Journal written = journal::ReadJournal(fake.journals.files.begin()->second);
    QVERIFY(written.finished);
    QCOMPARE(written.entries.size(), std::size_t{4});
  }

  // The walk passes over a hidden system folder below a named folder, as
  // the window's walk does, and tells of it; --hidden walks it; a named one
  // is always walked.
  void hiddenFoldersArePassedOverUnlessAsked_data() {
    QTest::addColumn<Lines>("paths");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<Lines>("rows");
    QTest::addColumn<Lines>("skipped");
    QTest::newRow("below/passed-over")
        << Lines{"/p"} << false << Lines{"/p/a.txt"}
        << Lines{"/p/.git/: folder, hidden folder", "/p/why?/: folder, name holds ?"};
    QTest::newRow("below/--hidden")
        << Lines{"/p"} << true << Lines{"/p/a.txt", "/p/.git/HEAD", "/p/.git/refs/main"}
        << Lines{"/p/why?/: folder, name holds ?"};
    QTest::newRow("named/walked") << Lines{"/p/.git"} << false
                                  << Lines{"/p/.git/HEAD", "/p/.git/refs/main"} << Lines{};
  }
  void hiddenFoldersArePassedOverUnlessAsked() {
    QFETCH(Lines, paths);
    QFETCH(bool, hidden);
    QFETCH(Lines, rows);
    QFETCH(Lines, skipped);
    fakes::FakeServices fake;
    for (const char* path : {"/p/a.txt", "/p/.git/HEAD", "/p/.git/refs/main", "/p/why?/b.txt"}) {
      fake.files.AddFile(path);
    }
    fake.files.SetAttributes(
        "/p/.git", platform::kAttrDirectory + platform::kAttrHidden + platform::kAttrSystem);
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = paths;
    request.hiddenFolders = hidden;
    RecordingObserver observer;
    batch::BatchSummary summary;
    QCOMPARE(Listed(batch::ListNamedFiles(fake.services, request, observer, summary)), rows);
    std::sort(observer.skipped.begin(), observer.skipped.end());
    QCOMPARE(observer.skipped, skipped);
    QCOMPARE(summary.skipped, std::size_t{0});
    QCOMPARE(summary.failed, std::size_t{0});
  }

  void aDryRunTellsWhatWouldChangeAndTouchesNothing() {
    fakes::FakeServices fake;
    BuildTree(fake.files);
    fake.files.AddFile("/home/ana/project/b.csv");
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.dryRun = true;
    request.paths = {"/home/ana/project"};
    RecordingObserver observer;
    const batch::BatchSummary summary = batch::RunBatch(fake.services, request, observer);
    QCOMPARE(observer.lines,
             (Lines{"/home/ana/project/a.txt -> /home/ana/project/a.csv",
                    "/home/ana/project/b.log: " + std::string(rename::kTargetExists),
                    "/home/ana/project/readme -> /home/ana/project/readme.csv",
                    "/home/ana/project/sub/c.TXT -> /home/ana/project/sub/c.csv"}));
    QCOMPARE(summary.renamed, std::size_t{3});
    QCOMPARE(summary.unchanged, std::size_t{2});
    QCOMPARE(summary.failed, std::size_t{1});
    // The check reads the names from the listings the walk holds: on a
    // share, a look at each file would cost a round trip.
    for (const auto& call : fake.files.calls) {
      QVERIFY(call.first != FakeFileSystem::Op::Rename);
      QVERIFY(call.first != FakeFileSystem::Op::IsExistingFile);
      QVERIFY(call.first != FakeFileSystem::Op::Identify);
    }
  }
};

QTEST_GUILESS_MAIN(TestBatchRun)
#include "test_batch_run.moc"
