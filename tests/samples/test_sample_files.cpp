/*
 * Tests the sample list. SaveSampleList lists the program's Samples folder, joins the full paths
 * with "|", scrambles the text and stores it as "Snapshot". LoadSampleFilesCommand reads it back
 * and adds each entry that is a whole, existing file of this copy's Samples folder and not yet a
 * row. Unless reading the list fails, a press then asks whether to open the Samples folder, and it
 * sets the new extension to csv even after a reported failure; the fixture's change handler stores
 * that as "New Extension". Most tests run on FakeServices; one uses the real file system and
 * working folder to check names holding "|".
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/new_extension.h"
#include "platform/posix/posix_file_system.h"
#include "samples/sample_files.h"
#include "samples/scramble.h"
#include "support/test_files.h"

using namespace tessaline;

namespace {

// Fixture adds this as the Samples folder, so Sample("x") names x inside it and Sample("") names
// the folder with a trailing slash.
constexpr char kSamples[] = "/opt/tessaline/Samples";
// Error reports made by the load carry this location text with a line number.
constexpr char kLocation[] = "in Brackwater2021/08/31.Form1.PushButton5_Click ";
const std::string kQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that "
    "you can view them before working with them)?";

std::string Sample(const std::string& name) { return std::string(kSamples) + "/" + name; }

// The program folder of FakeServices with its own Samples folder; Text1's
// change handler stores the text, as on the main window.
struct Fixture {
  fakes::FakeServices fake;
  // A reference into fake, so every call sees the fakes set up on it.
  platform::Services& services = fake.services;

  Fixture() {
    fake.files.AddFolder(kSamples);
    // Text1's change handler is played by onChange, so setting the new extension also writes the
    // "New Extension" setting, as on the main window.
    fake.newExtension.onChange = [this](const std::string& text) {
      filelist::StoreNewExtension(fake.settings, text);
    };
  }

  // Scrambling through a separate quiet loop keeps setup out of fake.eventLoop, so its yield count
  // and onYield see only the command under test.
  void Store(const std::string& list) {
    fakes::FakeEventLoop quiet;
    fake.settings.values["Snapshot"] = samples::ScrambleText(list, samples::kScrambleKey, quiet);
  }
  // at() throws when nothing was stored; tests that expect no value check contains instead.
  std::string Stored() {
    fakes::FakeEventLoop quiet;
    return samples::UnscrambleText(fake.settings.values.at("Snapshot"), samples::kScrambleKey,
                                   quiet);
  }
  // Counts only the open-folder question by its exact text, skipping any error reports.
  std::size_t Questions() const {
    std::size_t count = 0;
    for (const auto& message : fake.dialogs.messages) {
      if (message.text == kQuestion) ++count;
    }
    return count;
  }
};

}  // namespace

class TestSampleFiles : public QObject {
  Q_OBJECT

 private slots:
  // The rows cover an empty folder, a single file, listing order kept as it is, and a UTF-8 name
  // carried byte for byte.
  void sampleListJoinsTheFolderListing_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder/empty") << QStringList{} << QString();
    QTest::newRow("folder/one-file")
        << QStringList{"Orders.txt"} << QString("/opt/tessaline/Samples/Orders.txt");
    QTest::newRow("folder/listing-order") << QStringList{"b.txt", "a.txt", "c.dat"}
                                          << QString(
                                                 "/opt/tessaline/Samples/b.txt|/opt/tessaline/"
                                                 "Samples/a.txt|/opt/tessaline/Samples/c.dat");
    QTest::newRow("name/utf8") << QStringList{"Größe.txt"}
                               << QString("/opt/tessaline/Samples/Größe.txt");
  }
  void sampleListJoinsTheFolderListing() {
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    Fixture f;
    for (const QString& name : files) f.fake.files.AddFile(Sample(name.toStdString()));
    // The subfolder never shows in the expected text: only files are listed.
    f.fake.files.AddFolder(Sample("sub-folder"));

    samples::SaveSampleList(f.services);

    QCOMPARE(QString::fromStdString(f.Stored()), expected);
    // The list is written exactly once per save.
    QCOMPARE(f.fake.settings.writes.size(), std::size_t{1});
    // There is one yield per byte scrambled. The one-file row yields 33 times for its 33-byte
    // path, and an empty folder yields none.
    QCOMPARE(f.fake.eventLoop.yields, expected.toStdString().size());
  }

  // Real files: a sample whose name holds "|" next to a file in the working
  // folder named like the part after it. Only a sample itself, whole, may
  // ever reach the list.
  void onlyWholeSampleNamesAreListedAndLoaded_data() {
    // The part after a "|" would name work/notes.txt as a relative path. Such a sample is left out
    // of the list altogether, while a newline in a name is kept.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    QTest::newRow("name/plain") << "notes.txt" << true;
    QTest::newRow("name/bar") << "x|notes.txt" << false;
    QTest::newRow("name/bar-first") << "|notes.txt" << false;
    QTest::newRow("name/newline") << "x\nnotes.txt" << true;
  }
  void onlyWholeSampleNamesAreListedAndLoaded() {
    QFETCH(QString, name);
    QFETCH(bool, listed);
    QTemporaryDir dir;
    const std::string program = testsupport::PathBytes(dir.filePath(QStringLiteral("program")));
    const std::string sample = program + "/Samples/" + name.toStdString();
    QVERIFY(testsupport::WriteFile(QString::fromStdString(sample)));
    QVERIFY(testsupport::WriteFile(dir.filePath(QStringLiteral("work/notes.txt"))));
    QVERIFY(testsupport::WriteFile(dir.filePath(QStringLiteral("work/x"))));
    const QString before = QDir::currentPath();
    // Relative names now resolve inside work, where a split-off piece would find a real file.
    QVERIFY(QDir::setCurrent(dir.filePath(QStringLiteral("work"))));

    fakes::FakeServices fake;
    platform::posix::PosixFileSystem files;
    // The real file system serves both file roles; settings, dialogs and the list stay fakes.
    platform::Services services = fakes::With(fake.services, files, files, fake.list);
    services.programFolder = program;
    samples::SaveSampleList(services);
    samples::LoadSampleFilesCommand(services);
    QDir::setCurrent(before);

    fakes::FakeEventLoop quiet;
    // A listed sample is stored alone; a left-out one leaves the stored text empty.
    QCOMPARE(
        samples::UnscrambleText(fake.settings.values.at("Snapshot"), samples::kScrambleKey, quiet),
        listed ? sample : std::string());
    QCOMPARE(fake.list.rows,
             listed ? std::vector<std::string>{sample} : std::vector<std::string>{});
    // Leaving a sample out is silent, with no error report.
    QVERIFY(fake.dialogs.ErrorReports().empty());
  }

  // The stored list is text anyone can edit: entries that do not name a file
  // in the program's own Samples folder are never added.
  void storedEntriesOutsideTheSamplesFolderAreSkipped() {
    Fixture f;
    // Every path here exists, so only the place it names decides whether it is added.
    for (const std::string& path :
         {Sample("a.txt"), std::string("/home/ana/report.doc"),
          std::string("/opt/tessaline/Samples.txt"), std::string("/opt/tessaline/Samplesx/b.txt"),
          Sample("sub/c.txt"), std::string("/opt/other/Samples/d.txt")}) {
      f.fake.files.AddFile(path);
    }
    // Beside outside files, the stored list holds near misses: names that merely begin with the
    // Samples path, a file in a subfolder, the Samples folder itself and its parent. Only a.txt,
    // last, gets in.
    f.Store("/home/ana/report.doc|/opt/tessaline/Samples.txt|/opt/tessaline/Samplesx/b.txt|" +
            Sample("sub/c.txt") + "|/opt/other/Samples/d.txt|" + Sample("") + "|" + Sample("..") +
            "|" + Sample("a.txt"));

    samples::LoadSampleFilesCommand(f.services);

    QCOMPARE(f.fake.list.rows, std::vector<std::string>{Sample("a.txt")});
    // The question is asked once even though most entries were skipped.
    QCOMPARE(f.Questions(), std::size_t{1});
  }

  void missingSamplesFolderStoresTheEmptyText() {
    // No Samples folder was added to these fakes, yet a value is still stored, and it is empty
    // text.
    fakes::FakeServices fake;
    samples::SaveSampleList(fake.services);
    QCOMPARE(fake.settings.values.at("Snapshot"), std::string());
  }

  void unwritableStoreFailsToTheCaller() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    // The write failure reaches the caller as platform::Failure, with nothing shown to the user.
    f.fake.settings.writeFailure =
        platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    QVERIFY_THROWS_EXCEPTION(platform::Failure, samples::SaveSampleList(f.services));
    QVERIFY(f.fake.dialogs.messages.empty());
  }

  void loadAddsExistingUnlistedSamples() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.fake.files.AddFile(Sample("listed.txt"));
    f.fake.files.AddFile(Sample("d.txt"));
    // A doubled slash still counts as inside the Samples folder, and the path is added as written.
    f.fake.files.AddFile("/opt/tessaline/Samples//doubled.txt");
    // deleted.txt has no file and is skipped; listed.txt is already a row and is not added again.
    f.Store(Sample("a.txt") + "|" + Sample("deleted.txt") + "|" + Sample("listed.txt") + "|" +
            Sample("d.txt") + "|" + "/opt/tessaline/Samples//doubled.txt");
    f.fake.list.rows = {"/home/ana/report.doc", Sample("listed.txt")};

    samples::LoadSampleFilesCommand(f.services);

    const std::vector<std::string> rows{"/home/ana/report.doc", Sample("listed.txt"),
                                        Sample("a.txt"), Sample("d.txt"),
                                        "/opt/tessaline/Samples//doubled.txt"};
    // New rows follow the existing ones, in stored order.
    QCOMPARE(f.fake.list.rows, rows);
    QCOMPARE(f.fake.dialogs.messages.size(), std::size_t{1});
    const auto& question = f.fake.dialogs.messages[0];
    QCOMPARE(question.text, kQuestion);
    QCOMPARE(question.title, std::string("Tessaline"));
    QCOMPARE(question.buttons, platform::MessageButtons::YesNo);
    QCOMPARE(question.icon, platform::MessageIcon::None);
    // Nothing queued a Yes, and no folder was opened.
    QVERIFY(f.fake.shell.openedFolders.empty());
    // Both the text box and the stored setting end as csv.
    QCOMPARE(f.fake.newExtension.text, std::string("csv"));
    QCOMPARE(f.fake.settings.values.at("New Extension"), std::string("csv"));
  }

  void theAnswerDecidesWhetherTheFolderOpens_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("answer/yes") << true;
    QTest::newRow("answer/no") << false;
  }
  void theAnswerDecidesWhetherTheFolderOpens() {
    QFETCH(bool, yes);
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.Store(Sample("a.txt"));
    f.fake.dialogs.messageAnswers = {yes ? platform::MessageAnswer::Yes
                                         : platform::MessageAnswer::No};

    samples::LoadSampleFilesCommand(f.services);

    // A Yes opens the Samples folder, written with a trailing slash; rows and csv are the same for
    // either answer.
    QCOMPARE(f.fake.shell.openedFolders, yes ? std::vector<std::string>{"/opt/tessaline/Samples/"}
                                             : std::vector<std::string>{});
    QCOMPARE(f.fake.list.rows, std::vector<std::string>{Sample("a.txt")});
    QCOMPARE(f.fake.newExtension.text, std::string("csv"));
  }

  void everyPressAsksAndAddsOnlyWhatIsMissing() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.fake.files.AddFile(Sample("b.txt"));
    f.Store(Sample("a.txt") + "|" + Sample("b.txt"));

    samples::LoadSampleFilesCommand(f.services);
    // The second press adds nothing but asks again.
    samples::LoadSampleFilesCommand(f.services);
    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{Sample("a.txt"), Sample("b.txt")}));
    QCOMPARE(f.Questions(), std::size_t{2});

    f.fake.list.RemoveRow(1);
    f.fake.files.Remove(Sample("b.txt"));
    samples::LoadSampleFilesCommand(f.services);
    // The expected rows show that RemoveRow(1) took the first row, a.txt. It is added again after
    // b.txt, whose row stays though its file is gone.
    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{Sample("b.txt"), Sample("a.txt")}));
    QCOMPARE(f.Questions(), std::size_t{3});
    QVERIFY(f.fake.dialogs.ErrorReports().empty());
  }

  void emptySnapshotAddsNothingButAsksAndSetsCsv() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    // An empty stored list adds nothing and, unlike a missing one, does not fall back to listing
    // the folder. The question and csv still follow, replacing txt.
    f.Store("");
    f.fake.newExtension.SetText("txt");

    samples::LoadSampleFilesCommand(f.services);

    QVERIFY(f.fake.list.rows.empty());
    QCOMPARE(f.Questions(), std::size_t{1});
    QCOMPARE(f.fake.settings.values.at("New Extension"), std::string("csv"));
  }

  // Start-up stores "Snapshot" before anyone can press the button; when it
  // could not, the button lists the folder itself and still writes nothing.
  void absentSnapshotListsTheFolderWithoutStoringIt() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.fake.files.AddFile(Sample("b.txt"));

    // With no Store call there is no "Snapshot", so the folder is listed directly.
    samples::LoadSampleFilesCommand(f.services);

    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{Sample("a.txt"), Sample("b.txt")}));
    // The listing is used, not saved.
    QVERIFY(!f.fake.settings.values.contains("Snapshot"));
    QCOMPARE(f.Questions(), std::size_t{1});
  }

  // Another copy of the program (another program folder, or one that uses
  // the user's own samples) stored its list first: nothing of it lies in this
  // copy's Samples folder, which is listed afresh as when nothing is stored.
  // Entries of the stored list elsewhere are still never added.
  void anotherCopysListGivesWayToThisFolder() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.fake.files.AddFile(Sample("b.txt"));
    f.fake.files.AddFile("/usr/lib/tessaline-works/Samples/x.txt");
    // The only stored entry lies in another Samples folder, so this copy's folder is listed
    // instead and x.txt is not added.
    f.Store("/usr/lib/tessaline-works/Samples/x.txt");

    samples::LoadSampleFilesCommand(f.services);

    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{Sample("a.txt"), Sample("b.txt")}));
    // The stored value stays as the other copy left it.
    QCOMPARE(f.Stored(), std::string("/usr/lib/tessaline-works/Samples/x.txt"));
    QCOMPARE(f.Questions(), std::size_t{1});
  }

  void aFailedLoadIsReportedAndCsvStillFollows_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("questions");
    // Reading the store and decoding a damaged value both fail before the question, hence zero
    // questions. A failing change handler fails after it, hence one. The third column holds the
    // expected report line.
    QTest::newRow("load/unreadable-store") << "read"
                                           << "Permission denied" << 100 << 0;
    QTest::newRow("load/damaged-snapshot")
        << "damaged"
        << "The stored list of sample files is damaged" << 100 << 0;
    QTest::newRow("csv/change-handler-fails") << "csv"
                                              << "Disk full" << 110 << 1;
  }
  void aFailedLoadIsReportedAndCsvStillFollows() {
    QFETCH(QString, failure);
    QFETCH(QString, description);
    QFETCH(int, line);
    QFETCH(int, questions);
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.Store(Sample("a.txt"));
    if (failure == "read") {
      f.fake.settings.readFailure =
          platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    } else if (failure == "damaged") {
      // A value the scramble tests show is refused as damaged.
      f.fake.settings.values["Snapshot"] = "\xE2\x82\xAC";
    } else {
      // Only the csv step fails here; the load before it succeeds.
      f.fake.newExtension.onChange = [](const std::string&) {
        throw platform::Failure(platform::kErrOther, "Disk full");
      };
    }

    samples::LoadSampleFilesCommand(f.services);

    // Every row gives exactly one error report, carrying the failure's own description.
    QCOMPARE(f.fake.dialogs.ErrorReports(), std::vector<std::string>{fakes::FakeServices::Report(
                                                description.toStdString(), kLocation, line)});
    QCOMPARE(f.Questions(), std::size_t(questions));
    // The text box shows csv even when its change handler threw.
    QCOMPARE(f.fake.newExtension.text, std::string("csv"));
    const auto& last = f.fake.dialogs.messages.back();
    // The error report is the last message shown.
    QCOMPARE(last.title, std::string("Application Error"));
  }

  // The scramble yields, so a second press can run in the middle of the
  // first; neither adds a row twice and each asks its own question.
  void aPressDuringAnotherAddsNothingTwice() {
    Fixture f;
    f.fake.files.AddFile(Sample("a.txt"));
    f.fake.files.AddFile(Sample("b.txt"));
    f.Store(Sample("a.txt") + "|" + Sample("b.txt"));
    // fake.eventLoop counts only the command's yields, since Store used its own loop. The third
    // yield falls inside the first press's unscrambling and starts a second press there.
    f.fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield == 3) samples::LoadSampleFilesCommand(f.services);
    };

    samples::LoadSampleFilesCommand(f.services);

    // The inner press adds both rows; the outer then finds them listed and adds neither.
    QCOMPARE(f.fake.list.rows, (std::vector<std::string>{Sample("a.txt"), Sample("b.txt")}));
    QCOMPARE(f.Questions(), std::size_t{2});
    QCOMPARE(f.fake.newExtension.text, std::string("csv"));
  }
};

// No widget is made, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestSampleFiles)
#include "test_sample_files.moc"
