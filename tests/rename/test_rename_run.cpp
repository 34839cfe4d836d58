/*
 * Tests the rename run against fake services, checking what each row leaves on disk, what the
 * progress bar, mouse pointer and dialogs show, and how the run copes with edits made while it
 * yields. Each test builds a Fixture, optionally hooks the fake event loop's yield callback to
 * change things mid-run, calls Start, then inspects the fake file system and recorded dialogs. The
 * yield number passed to the callback counts from 1, one yield per processed row.
 */
#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/clear_list_command.h"
#include "filelist/file_list.h"
#include "rename/rename_run.h"

using namespace tessaline;

namespace {

using Op = fakes::FakeFileSystem::Op;

// Copied into a std::string so Report can take the location by reference.
const std::string kLocation(rename::kRenameLocation);

// Builds the expected error text for a failed row from the failure's description, the rename
// location and the fixed number 124 that every report in these tests carries.
std::string Report(const std::string& description) {
  return fakes::FakeServices::Report(description, kLocation, 124);
}

// What the window showed while each row's yield ran.
struct Shown {
  // Bar percentage at that yield, so with four rows the first yield shows 25.
  double value;
  std::string text;
  int pointer;
  // Defaulted equality lets QCOMPARE compare whole vectors of Shown.
  friend bool operator==(const Shown&, const Shown&) = default;
};

struct Fixture {
  fakes::FakeServices fake;
  // Declared after fake because members initialize in declaration order and the run is built from
  // fake.services.
  rename::RenameRun run{fake.services};
  std::vector<Shown> shown;

  // Each row is added both as a file and as a list row, so the run finds it on disk unless a test
  // removes it afterwards.
  explicit Fixture(std::vector<std::string> rows, std::string newExtension = "csv") {
    for (const std::string& row : rows) {
      fake.files.AddFile(row);
      fake.list.AddRow(row);
    }
    fake.newExtension.text = std::move(newExtension);
    // Captures this, so a Fixture must stay where it was built; a moved copy would still record
    // into the old shown.
    fake.eventLoop.onYield = [this](std::size_t) {
      shown.push_back({fake.progressBar.value, fake.progressBar.text, fake.pointer.value});
    };
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    return texts;
  }

  // Counts only Rename calls, so a row whose name already fits, or one rejected before the file
  // system, adds nothing.
  std::size_t Renames() const {
    return static_cast<std::size_t>(
        std::count_if(fake.files.calls.begin(), fake.files.calls.end(),
                      [](const auto& call) { return call.first == Op::Rename; }));
  }
};

}  // namespace

class TestRenameRun : public QObject {
  Q_OBJECT

 private slots:
  // Only the last dot of the file name marks the extension: the dot in the folder "v1.2" is
  // ignored, README gets ".csv" appended, and archive.tar.gz keeps "tar".
  void fourRowsShowTheirShareThenRestAndDone() {
    Fixture f(
        {"/data/v1.2/report.txt", "/data/v1.2/README", "/data/photo.csv", "/data/archive.tar.gz"});
    const std::vector<std::string> rows = f.fake.list.rows;
    f.run.Start();

    // Each row adds 100 / 4 = 25. The first yield still shows the default pointer because the
    // window turns busy only after it.
    const std::vector<Shown> expected{{25, "Processing: report.txt", platform::kPointerDefault},
                                      {50, "Processing: README", platform::kPointerWait},
                                      {75, "Processing: photo.csv", platform::kPointerWait},
                                      {100, "Processing: archive.tar.gz", platform::kPointerWait}};
    QCOMPARE(f.shown, expected);
    QVERIFY(f.fake.files.IsFile("/data/v1.2/report.csv"));
    QVERIFY(f.fake.files.IsFile("/data/v1.2/README.csv"));
    QVERIFY(f.fake.files.IsFile("/data/photo.csv"));
    QVERIFY(f.fake.files.IsFile("/data/archive.tar.csv"));
    QVERIFY(!f.fake.files.Exists("/data/v1.2/report.txt"));
    QCOMPARE(f.Renames(), std::size_t{3});  // the .csv row is left alone

    // After the run the bar is back at rest and the list still holds the original paths.
    QCOMPARE(f.fake.progressBar.value, 0.0);
    QCOMPARE(f.fake.progressBar.text, std::string("Progress Bar"));
    QCOMPARE(f.fake.pointer.value, platform::kPointerDefault);
    QCOMPARE(f.fake.pointer.history.back(), platform::kPointerDefault);
    QCOMPARE(f.fake.list.rows, rows);

    QCOMPARE(f.fake.dialogs.messages.size(), std::size_t{1});
    const auto& done = f.fake.dialogs.messages.front();
    QCOMPARE(done.text, std::string("Done."));
    QCOMPARE(done.title, std::string("Tessaline"));
    QCOMPARE(done.buttons, platform::MessageButtons::Ok);
    QCOMPARE(done.icon, platform::MessageIcon::None);
  }

  // An empty list ends before any bar, pointer or yield change.
  void emptyListSaysSoAndTouchesNothing() {
    Fixture f({});
    f.run.Start();
    QCOMPARE(f.Messages(), std::vector<std::string>{"No files added."});
    QCOMPARE(f.fake.dialogs.messages.front().title, std::string("Tessaline"));
    QCOMPARE(f.fake.dialogs.messages.front().icon, platform::MessageIcon::None);
    QVERIFY(f.fake.progressBar.values.empty());
    QVERIFY(f.fake.progressBar.texts.empty());
    QVERIFY(f.fake.pointer.history.empty());
    QCOMPARE(f.fake.eventLoop.yields, std::size_t{0});
  }

  // The existing a.csv makes a.txt's rename fail; both files stay and the run still renames b.
  void existingTargetIsReportedAndTheRunGoesOn() {
    Fixture f({"/data/a.txt", "/data/b.txt"});
    f.fake.files.AddFile("/data/a.csv");
    f.run.Start();
    QCOMPARE(f.Messages(), (std::vector<std::string>{Report("File exists"), "Done."}));
    QVERIFY(f.fake.files.IsFile("/data/a.txt"));
    QVERIFY(f.fake.files.IsFile("/data/a.csv"));
    QVERIFY(f.fake.files.IsFile("/data/b.csv"));
    // The bar returns to rest even when a row failed.
    QCOMPARE(f.fake.progressBar.text, std::string("Progress Bar"));
  }

  // b.txt is still listed but gone from disk, so only its row reports and a and c are renamed.
  void deletedFileInTheMiddle() {
    Fixture f({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
    f.fake.files.Remove("/data/b.txt");
    f.run.Start();
    QCOMPARE(f.Messages(),
             (std::vector<std::string>{Report("No such file or directory"), "Done."}));
    QVERIFY(f.fake.files.IsFile("/data/a.csv"));
    QVERIFY(f.fake.files.IsFile("/data/c.csv"));
  }

  // The first run leaves the list holding the old .txt paths, so every row of the second run is
  // missing.
  void secondRunFindsEveryRenamedFileMissing() {
    Fixture f({"/data/a.txt", "/data/b.txt"});
    f.run.Start();
    // Clearing keeps only the second run's messages.
    f.fake.dialogs.messages.clear();
    f.run.Start();
    const std::string missing = Report("No such file or directory");
    QCOMPARE(f.Messages(), (std::vector<std::string>{missing, missing, "Done."}));
    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{"/data/a.txt", "/data/b.txt"}));
    QVERIFY(f.fake.files.IsFile("/data/a.csv"));
  }

  void failedRenameOfEveryKindIsReported_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("description");
    QTest::newRow("denied") << platform::kErrPermissionDenied << "Permission denied";
    QTest::newRow("busy") << platform::kErrOther << "Device or resource busy";
  }
  // The report carries the failure's description whatever its number.
  void failedRenameOfEveryKindIsReported() {
    QFETCH(int, number);
    QFETCH(QString, description);
    Fixture f({"/data/a.txt", "/data/b.txt"});
    f.fake.files.FailOn(Op::Rename, "/data/a.txt",
                        platform::Failure(number, description.toStdString()));
    f.run.Start();
    QCOMPARE(f.Messages(), (std::vector<std::string>{Report(description.toStdString()), "Done."}));
    QVERIFY(f.fake.files.IsFile("/data/a.txt"));
    QVERIFY(f.fake.files.IsFile("/data/b.csv"));
  }

  // A new extension that would move the file or cut its name short renames
  // nothing, even where the move itself would work.
  void unsafeNewExtensionFailsEveryRow_data() {
    // QByteArray keeps the embedded NUL through toStdString.
    QTest::addColumn<QByteArray>("newExtension");
    QTest::newRow("slash/into-existing-folder") << QByteArray("d/x");
    QTest::newRow("slash/up-and-out") << QByteArray("/../../x");
    // The explicit length of 4 keeps the NUL that a plain string literal would end at.
    QTest::newRow("nul/inside") << QByteArray("cs\0v", 4);
  }
  void unsafeNewExtensionFailsEveryRow() {
    QFETCH(QByteArray, newExtension);
    Fixture f({"/data/a.txt", "/data/README"}, newExtension.toStdString());
    // With these folders present, "a.txt" with extension "d/x" would become "a.d/x", a move into a
    // real folder, so the rejection cannot come from the move failing.
    f.fake.files.AddFolder("/data/a.d");
    f.fake.files.AddFolder("/data/README.d");
    f.run.Start();
    const std::string bad = Report("Bad file name");
    QCOMPARE(f.Messages(), (std::vector<std::string>{bad, bad, "Done."}));
    // Zero calls shows the extension is rejected before the file system is asked.
    QCOMPARE(f.Renames(), std::size_t{0});
    QVERIFY(f.fake.files.IsFile("/data/a.txt"));
    QVERIFY(f.fake.files.IsFile("/data/README"));
  }

  // photo.JPG is renamed to photo.jpg without a "File exists" report even though the target
  // matches it case-insensitively; clip.jpg already fits and is skipped, giving one rename.
  void caseOnlyChangeOnACaseInsensitiveFileSystem() {
    Fixture f({"/data/photo.JPG", "/data/clip.jpg"}, "jpg");
    f.fake.files.caseInsensitive = true;
    f.run.Start();
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
    QCOMPARE(f.fake.files.Children("/data"), (std::vector<std::string>{"clip.jpg", "photo.jpg"}));
    QCOMPARE(f.Renames(), std::size_t{1});
  }

  void clearAndDeleteDoNothingOnceTheRunIsBusy() {
    Fixture f({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
    // Rows count from 1, so 3 selects the last row.
    f.fake.list.selected = 3;
    f.fake.eventLoop.onYield = [&](std::size_t yield) {
      // The first yield comes before the window is busy, where removing rows would still work.
      if (yield < 2) return;
      filelist::ClearFileList(f.fake.services);
      filelist::RemoveSelectedRow(f.fake.list, f.fake.pointer);
    };
    f.run.Start();
    QCOMPARE(f.fake.list.rows.size(), std::size_t{3});
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
    for (const char* renamed : {"/data/a.csv", "/data/b.csv", "/data/c.csv"}) {
      QVERIFY2(f.fake.files.IsFile(renamed), renamed);
    }
  }

  // The first row's yield comes before the window turns busy, so the list
  // can still shrink there; the run must then stop rather than read a row
  // that is gone.
  void rowsRemovedDuringTheFirstYieldEndTheRun_data() {
    // Removing rows in the first yield stops the run after the rows still present: clearing leaves
    // only a.txt renamed, deleting the selected last row leaves a and b renamed.
    QTest::addColumn<bool>("clear");
    QTest::addColumn<std::vector<std::string>>("renamed");
    QTest::addColumn<std::vector<std::string>>("untouched");
    QTest::newRow("clear-list") << true << std::vector<std::string>{"/data/a.csv"}
                                << std::vector<std::string>{"/data/b.txt", "/data/c.txt"};
    QTest::newRow("delete-last-row")
        << false << std::vector<std::string>{"/data/a.csv", "/data/b.csv"}
        << std::vector<std::string>{"/data/c.txt"};
  }
  void rowsRemovedDuringTheFirstYieldEndTheRun() {
    QFETCH(bool, clear);
    QFETCH(std::vector<std::string>, renamed);
    QFETCH(std::vector<std::string>, untouched);
    Fixture f({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
    f.fake.list.selected = 3;
    f.fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield != 1) return;
      if (clear) {
        filelist::ClearFileList(f.fake.services);
      } else {
        filelist::RemoveSelectedRow(f.fake.list, f.fake.pointer);
      }
    };
    f.run.Start();
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
    // One yield per processed row, so yields equal the renamed count.
    QCOMPARE(f.fake.eventLoop.yields, renamed.size());
    for (const std::string& path : renamed) QVERIFY2(f.fake.files.IsFile(path), path.c_str());
    for (const std::string& path : untouched) QVERIFY2(f.fake.files.IsFile(path), path.c_str());
  }

  // The bar divides by the current row count: after e.txt joins at yield 2, rows 3 and 4 show 3 ×
  // 100 / 5 = 60 and 80, yet the run stops after its original four rows and e.txt keeps its name.
  void rowsAddedDuringTheRunAreLeftForTheNextRun() {
    Fixture f({"/data/a.txt", "/data/b.txt", "/data/c.txt", "/data/d.txt"});
    f.fake.files.AddFile("/data/e.txt");
    f.fake.eventLoop.onYield = [&](std::size_t yield) {
      // This replaces the fixture's callback, so it records shown itself.
      f.shown.push_back({f.fake.progressBar.value, f.fake.progressBar.text, f.fake.pointer.value});
      if (yield == 2) filelist::AddFileRow(f.fake.list, "/data/e.txt");
    };
    f.run.Start();
    std::vector<double> values;
    for (const Shown& shown : f.shown) values.push_back(shown.value);
    QCOMPARE(values, (std::vector<double>{25, 50, 60, 80}));
    QVERIFY(f.fake.files.IsFile("/data/e.txt"));
    QVERIFY(f.fake.files.IsFile("/data/d.csv"));
  }

  // The change made during b's yield reaches b, so the extension is read after each row's yield.
  void newExtensionIsReadAfreshForEveryRow() {
    Fixture f({"/data/a.txt", "/data/b.txt"});
    f.fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield == 2) f.fake.newExtension.text = "md";
    };
    f.run.Start();
    QVERIFY(f.fake.files.IsFile("/data/a.csv"));
    QVERIFY(f.fake.files.IsFile("/data/b.md"));
  }

  // Start called from inside a yield returns without starting again: three yields, one "Done." and
  // three renames.
  void secondStartDuringARunIsIgnored() {
    Fixture f({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
    f.fake.eventLoop.onYield = [&](std::size_t) {
      QVERIFY(f.run.Running());
      f.run.Start();
    };
    f.run.Start();
    QVERIFY(!f.run.Running());
    QCOMPARE(f.fake.eventLoop.yields, std::size_t{3});
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
    QCOMPARE(f.Renames(), std::size_t{3});
  }

  // Far more rows than a 16-bit counter holds.
  void longListsRunToTheEnd() {
    // 40,000 is past 32,767, the top of a signed 16-bit count. Rows already end in ".csv", so no
    // files are needed on disk.
    constexpr std::size_t kRows = 40'000;
    fakes::FakeServices fake;
    for (std::size_t i = 0; i < kRows; ++i)
      fake.list.AddRow("/data/f" + std::to_string(i) + ".csv");
    fake.newExtension.text = "csv";
    rename::RenameRun run(fake.services);
    run.Start();
    QCOMPARE(fake.eventLoop.yields, kRows);
    // One value per row plus the final reset to 0.
    QCOMPARE(fake.progressBar.values.size(), kRows + 1);
    QCOMPARE(fake.progressBar.values[kRows - 1], 100.0);
    QCOMPARE(fake.progressBar.texts[kRows - 1], std::string("Processing: f39999.csv"));
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.messages.front().text, std::string("Done."));
  }
};

// The run here uses no real widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestRenameRun)
#include "test_rename_run.moc"
