// The batch run by content on a fake tree: what each file's start says
// decides its new name, and the batch's checks and counts hold as for --to.
#include <QTest>

#include "batch/content_batch.h"
#include "fakes/fake_services.h"
#include "support/content_samples.h"

using namespace tessaline;
using fakes::FakeFileSystem;
using testsupport::Sample;
using Lines = std::vector<std::string>;

namespace {

class RecordingObserver : public batch::ContentBatchObserver {
 public:
  Lines lines;
  Lines kept;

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
  void Progress(std::size_t, std::size_t) override {}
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
};

QTEST_GUILESS_MAIN(TestContentBatch)
#include "test_content_batch.moc"
