// The batch run by content on a fake tree: what each file's start says
// decides its new name, and the batch's checks and counts hold as for --to.
#include <QTest>
#include <algorithm>
#include <atomic>

#include "batch/content_batch.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "support/content_samples.h"

using namespace tessaline;
using fakes::FakeFileSystem;
using testsupport::Sample;
using Lines = std::vector<std::string>;

Q_DECLARE_METATYPE(Lines)

namespace {

class RecordingObserver : public batch::ContentBatchObserver {
 public:
  Lines lines;
  Lines kept;
  Lines renamed;
  Lines skippedFolders;
  std::size_t progressCalls = 0;
  // Set at the progress call of this number, as Ctrl+C would set it.
  std::size_t stopAt = 0;
  std::atomic<bool>* stop = nullptr;

  void WouldRename(const std::string& path, const std::string& target) override {
    lines.push_back(path + " -> " + target);
  }
  void Failed(const std::string& path, const std::string& reason) override {
    lines.push_back(path + ": " + reason);
  }
  void Skipped(const std::string& path, const std::string& reason) override {
    lines.push_back(path + ": skipped " + reason);
  }
  void Kept(const std::string& path, const std::string& reason) override {
    kept.push_back(path + ": " + reason);
  }
  void Renamed(const std::string& path, const std::string& target) override {
    renamed.push_back(path + " -> " + target);
  }
  void SkippedFolder(const std::string& folder, const std::string& reason) override {
    skippedFolders.push_back(folder + ": " + reason);
  }
  void Progress(std::size_t, std::size_t) override {
    if (++progressCalls == stopAt && stop) stop->store(true);
  }
};

void Add(FakeFileSystem& files, const std::string& path, Sample sample,
         platform::FileStart::Kind kind = platform::FileStart::Kind::File) {
  files.AddFileWithContent(path, testsupport::SampleBytes(sample).toStdString(), kind);
}

}  // namespace

class TestContentBatch : public QObject {
  Q_OBJECT

 private slots:
  // Only a file whose name lies moves; what keeps its name says why; what
  // cannot be read or would take another file's name is a failure.
  void eachFileGetsWhatItsContentCallsFor_data() {
    QTest::addColumn<bool>("dryRun");
    QTest::newRow("run/real") << false;
    QTest::newRow("run/dry") << true;
  }
  void eachFileGetsWhatItsContentCallsFor() {
    QFETCH(bool, dryRun);
    fakes::FakeServices fake;
    Add(fake.files, "/d/photo.txt", Sample::Jpeg);
    Add(fake.files, "/d/letter.txt", Sample::PlainText);
    Add(fake.files, "/d/noise.bin", Sample::Noise);
    Add(fake.files, "/d/empty.dat", Sample::Empty);
    Add(fake.files, "/d/locked.txt", Sample::Jpeg);
    fake.files.FailOn(FakeFileSystem::Op::ReadStart, "/d/locked.txt",
                      platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    Add(fake.files, "/d/song.jpg", Sample::Mp3);
    Add(fake.files, "/d/song.mp3", Sample::Mp3);
    Add(fake.files, "/d/link.txt", Sample::Jpeg, platform::FileStart::Kind::Link);
    Add(fake.files, "/d/sub/scan", Sample::Pdf);

    batch::BatchRequest request;
    request.byContent = true;
    request.dryRun = dryRun;
    request.paths = {"/d"};
    RecordingObserver observer;
    const batch::BatchSummary summary =
        batch::RunContentBatch(fake.services, fake.files, request, observer);

    QCOMPARE(summary.renamed, std::size_t(2));
    QCOMPARE(summary.unchanged, std::size_t(5));
    QCOMPARE(summary.skipped, std::size_t(0));
    QCOMPARE(summary.failed, std::size_t(2));
    Lines expected{"/d/locked.txt: Permission denied"};
    if (dryRun) expected.push_back("/d/photo.txt -> /d/photo.jpg");
    expected.push_back("/d/song.jpg: a file with the new name already exists");
    if (dryRun) expected.push_back("/d/sub/scan -> /d/sub/scan.pdf");
    QCOMPARE(observer.lines, expected);
    QCOMPARE(observer.kept, (Lines{"/d/empty.dat: empty file", "/d/link.txt: a symbolic link",
                                   "/d/noise.bin: content not recognised"}));
    QCOMPARE(fake.files.Exists("/d/photo.jpg"), !dryRun);
    QCOMPARE(fake.files.Exists("/d/photo.txt"), dryRun);
    QCOMPARE(fake.files.Exists("/d/sub/scan.pdf"), !dryRun);
    for (const char* untouched : {"/d/letter.txt", "/d/noise.bin", "/d/empty.dat", "/d/locked.txt",
                                  "/d/song.jpg", "/d/song.mp3", "/d/link.txt"}) {
      QVERIFY2(fake.files.Exists(untouched), untouched);
    }
  }

  // A dry run keeps no journal. A real one is recorded as a fix from
  // content, whatever origin the front end names, from the walk's own
  // listings (a look at the first file alone), and its renames go ahead of them in one
  // write, its end in another; each rename is told to the observer.
  void aRealRunIsRecordedAheadAsAFixFromContent() {
    fakes::FakeServices fake;
    Lines expected;
    for (int i = 0; i < 40; ++i) {
      const std::string stem = "/w/f" + std::to_string(i);
      Add(fake.files, stem + ".txt", Sample::Jpeg);
      expected.push_back(stem + ".txt -> " + stem + ".jpg");
    }
    std::sort(expected.begin(), expected.end());
    batch::BatchRequest request;
    request.byContent = true;
    request.dryRun = true;
    request.paths = {"/w"};
    const batch::BatchJournal journal{&fake.journals, {}, journal::RunOrigin::CommandLine};
    RecordingObserver dry;
    batch::RunContentBatch(fake.services, fake.files, request, dry, journal);
    QVERIFY(fake.journals.files.empty());

    request.dryRun = false;
    fake.files.calls.clear();
    RecordingObserver observer;
    const batch::BatchSummary summary =
        batch::RunContentBatch(fake.services, fake.files, request, observer, journal);
    QCOMPARE(summary.renamed, std::size_t{40});
    std::sort(observer.renamed.begin(), observer.renamed.end());
    QCOMPARE(observer.renamed, expected);
    QCOMPARE(std::count_if(fake.files.calls.begin(), fake.files.calls.end(),
                           [](const auto& call) { return call.first == FakeFileSystem::Op::Look; }),
             1);
    QCOMPARE(fake.journals.files.size(), std::size_t{1});
    const journal::Journal written = journal::ReadJournal(fake.journals.files.begin()->second);
    QVERIFY(written.finished);
    QCOMPARE(written.run.origin, journal::RunOrigin::FromContent);
    QCOMPARE(written.entries.size(), std::size_t{40});
    for (const journal::JournalEntry& entry : written.entries) {
      QCOMPARE(entry.file.inode, fake.files.InodeOf(entry.newPath));
    }
    QCOMPARE(fake.journals.writes, std::size_t{2});
  }

  // Asked to stop (Ctrl+C) while the files are read, the run renames none;
  // asked while it renames, it stops before its next file. Either way it
  // says after how many of how many, and its journal ends as at any end.
  void aStopTakesEffectAtTheNextFile_data() {
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<int>("done");
    QTest::addColumn<Lines>("children");
    // Four progress calls while reading, then one per file renamed.
    QTest::newRow("stop/while reading") << 2 << 0 << Lines{"a.txt", "b.txt", "c.txt", "d.txt"};
    QTest::newRow("stop/while renaming") << 6 << 2 << Lines{"c.txt", "d.txt", "a.jpg", "b.jpg"};
  }
  void aStopTakesEffectAtTheNextFile() {
    QFETCH(int, stopAt);
    QFETCH(int, done);
    QFETCH(Lines, children);
    fakes::FakeServices fake;
    for (const char* path : {"/w/a.txt", "/w/b.txt", "/w/c.txt", "/w/d.txt"}) {
      Add(fake.files, path, Sample::Jpeg);
    }
    std::atomic<bool> stop{false};
    batch::BatchRequest request;
    request.byContent = true;
    request.paths = {"/w"};
    request.stop = &stop;
    RecordingObserver observer;
    observer.stop = &stop;
    observer.stopAt = static_cast<std::size_t>(stopAt);
    const batch::BatchSummary summary =
        batch::RunContentBatch(fake.services, fake.files, request, observer, {&fake.journals, {}});

    QVERIFY(summary.stopped);
    QCOMPARE(summary.done, std::size_t(done));
    QCOMPARE(summary.total, std::size_t{4});
    QCOMPARE(summary.renamed, std::size_t(done));
    QCOMPARE(fake.files.Children("/w"), children);
    for (const auto& [path, journalBytes] : fake.journals.files) {
      QVERIFY(journal::ReadJournal(journalBytes).finished);
    }
  }

  // Folders whose names begin with a dot below a named folder (a git
  // repository's) are passed over and told of, unless asked for.
  void hiddenFoldersArePassedOverUnlessAsked_data() {
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<Lines>("renamed");
    QTest::addColumn<Lines>("skippedFolders");
    QTest::newRow("below/passed-over")
        << false << Lines{"/p/a.txt -> /p/a.jpg"} << Lines{"/p/.git/: hidden folder"};
    QTest::newRow("below/--hidden")
        << true << Lines{"/p/a.txt -> /p/a.jpg", "/p/.git/HEAD -> /p/.git/HEAD.jpg"} << Lines{};
  }
  void hiddenFoldersArePassedOverUnlessAsked() {
    QFETCH(bool, hidden);
    QFETCH(Lines, renamed);
    QFETCH(Lines, skippedFolders);
    fakes::FakeServices fake;
    Add(fake.files, "/p/a.txt", Sample::Jpeg);
    Add(fake.files, "/p/.git/HEAD", Sample::Jpeg);
    fake.files.SetAttributes(
        "/p/.git", platform::kAttrDirectory + platform::kAttrHidden + platform::kAttrSystem);
    batch::BatchRequest request;
    request.byContent = true;
    request.paths = {"/p"};
    request.hiddenFolders = hidden;
    RecordingObserver observer;
    batch::RunContentBatch(fake.services, fake.files, request, observer);
    QCOMPARE(observer.renamed, renamed);
    QCOMPARE(observer.skippedFolders, skippedFolders);
    QCOMPARE(fake.files.Exists("/p/.git/HEAD"), !hidden);
  }
};

QTEST_GUILESS_MAIN(TestContentBatch)
#include "test_content_batch.moc"
