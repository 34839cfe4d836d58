// The window's run of a fix by content, on fakes: the rows given are renamed
// to the plan's new paths with the bar and pointer of a run, each failure
// is one report and the run goes on, and a row that keeps its name is left.
#include <QTest>

#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "rename/content_findings.h"
#include "rename/content_fix_run.h"
#include "support/content_samples.h"

using namespace tessaline;
using testsupport::Sample;

namespace {

struct Shown {
  double value;
  std::string text;
  int pointer;
  friend bool operator==(const Shown&, const Shown&) = default;
};

}  // namespace

class TestContentFixRun : public QObject {
  Q_OBJECT

 private slots:
  void theRowsGivenAreRenamedAndEachFailureReported() {
    fakes::FakeServices fake;
    const std::pair<const char*, Sample> files[] = {
        {"/d/photo.txt", Sample::Jpeg}, {"/d/letter.txt", Sample::PlainText},
        {"/d/locked.txt", Sample::Pdf}, {"/d/scan", Sample::Pdf},
        {"/d/song.jpg", Sample::Mp3},
    };
    platform::PackedStrings paths;
    rename::ContentFindings findings;
    for (const auto& [path, sample] : files) {
      fake.files.AddFileWithContent(path, testsupport::SampleBytes(sample).toStdString());
      paths.Add(path);
      findings.Look(fake.files, path);
    }
    const rename::RenamePlan plan =
        rename::PlanByContent(fake.files, fake.files, std::move(paths), findings, {},
                              rename::ClashRule::FirstInListOrder);
    fake.files.FailOn(fakes::FakeFileSystem::Op::Rename, "/d/locked.txt",
                      platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    std::vector<Shown> shown;
    fake.eventLoop.onYield = [&](std::size_t) {
      shown.push_back({fake.progressBar.value, fake.progressBar.text, fake.pointer.value});
    };

    rename::ContentFixRun run(fake.services);
    // The song is not among the rows shown; the letter's name fits.
    run.Start(plan, {0, 1, 2, 3});

    QCOMPARE(shown, (std::vector<Shown>{
                        {1.0 / 3.0 * 100.0, "Processing: photo.txt", platform::kPointerDefault},
                        {2.0 / 3.0 * 100.0, "Processing: locked.txt", platform::kPointerWait},
                        {100, "Processing: scan", platform::kPointerWait}}));
    QVERIFY(fake.files.IsFile("/d/photo.jpg"));
    QVERIFY(fake.files.IsFile("/d/scan.pdf"));
    QVERIFY(fake.files.IsFile("/d/locked.txt"));
    QVERIFY(fake.files.IsFile("/d/letter.txt"));
    QVERIFY(fake.files.IsFile("/d/song.jpg"));
    QCOMPARE(fake.dialogs.ErrorReports(),
             (std::vector<std::string>{fakes::FakeServices::Report(
                 "Permission denied", std::string(rename::kContentFixLocation), 324)}));
    QCOMPARE(fake.dialogs.messages.back().text, std::string("Done."));
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);
    QCOMPARE(fake.progressBar.text, std::string("Progress Bar"));
    QCOMPARE(fake.progressBar.value, 0.0);
    QVERIFY(!run.Running());
  }

  void nothingToRenameDoesNothing() {
    fakes::FakeServices fake;
    fake.files.AddFileWithContent("/d/letter.txt",
                                  testsupport::SampleBytes(Sample::PlainText).toStdString());
    platform::PackedStrings paths;
    paths.Add("/d/letter.txt");
    rename::ContentFindings findings;
    findings.Look(fake.files, "/d/letter.txt");
    const rename::RenamePlan plan =
        rename::PlanByContent(fake.files, fake.files, std::move(paths), findings);
    rename::ContentFixRun run(fake.services);
    run.Start(plan, {0});
    QVERIFY(fake.dialogs.messages.empty());
    QCOMPARE(fake.eventLoop.yields, std::size_t(0));
  }

  // Kept in the journal, a fix is one run, recorded as a fix from content,
  // its renames written ahead a group at a time and never one by one.
  void aFixIsRecordedAheadInGroupsAsAFixFromContent() {
    fakes::FakeServices fake;
    constexpr std::size_t kFiles = 600;
    platform::PackedStrings paths;
    rename::ContentFindings findings;
    std::vector<std::size_t> rows;
    for (std::size_t i = 0; i < kFiles; ++i) {
      const std::string path = "/d/f" + std::to_string(i) + ".txt";
      fake.files.AddFileWithContent(path, testsupport::SampleBytes(Sample::Jpeg).toStdString());
      paths.Add(path);
      findings.Look(fake.files, path);
      rows.push_back(i);
    }
    const rename::RenamePlan plan =
        rename::PlanByContent(fake.files, fake.files, std::move(paths), findings, {},
                              rename::ClashRule::FirstInListOrder);
    std::vector<std::string> told;
    rename::ContentFixRun run(fake.services, true,
                              [&](const std::string& message) { told.push_back(message); });
    run.Start(plan, rows);

    QVERIFY(fake.files.IsFile("/d/f0.jpg"));
    QCOMPARE(fake.journals.files.size(), std::size_t{1});
    const journal::Journal written = journal::ReadJournal(fake.journals.files.begin()->second);
    QVERIFY(written.finished);
    QCOMPARE(written.run.origin, journal::RunOrigin::FromContent);
    QCOMPARE(written.entries.size(), kFiles);
    QCOMPARE(written.entries.front().oldPath, std::string("/d/f0.txt"));
    QCOMPARE(written.entries.front().newPath, std::string("/d/f0.jpg"));
    // Three groups and the end.
    QCOMPARE(fake.journals.writes, std::size_t{4});
    QVERIFY(told.empty());
  }
};

QTEST_GUILESS_MAIN(TestContentFixRun)
#include "test_content_fix_run.moc"
