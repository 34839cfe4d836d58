// "Add All Files In Folder" against the fakes: its prompts, its cancels, the
// settings it keeps, the rows it adds, the pointer it shows, its reports.
#include <QTest>
#include <algorithm>

#include "fakes/fake_services.h"
#include "scan/add_all_command.h"

using namespace tessaline;
using Rows = std::vector<std::string>;
using Op = fakes::FakeFileSystem::Op;
using Writes = std::vector<std::pair<std::string, std::string>>;

// These let QTest data columns hold std::string and Rows.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Rows)

namespace {

// Reports from the command itself carry this location; the walk's reports carry their own, as
// walkReportsUnderItsOwnLocation shows.
constexpr char kLocation[] = "in Brackwater2021/08/31.Form1.PushButton4_Click ";
// The prompt is compared byte for byte, both carriage returns included.
constexpr char kPrompt[] =
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)";

// docs
// |- a.txt, notes, b.TXT
// |- work
// |  |- ~$plan.txt, plan.txt, .cache.txt (hidden), .keep.txt (hidden, read-only)
// |  `- deep
// |     `- c.txt.bak, c..txt
// |- .trash (hidden system folder)
// |  `- gone.txt
// `- pics
//    `- d.jpg, locked.txt (cannot be opened)
void BuildDocs(fakes::FakeFileSystem& files) {
  // Attribute flags are summed into one value per file.
  const int archive = platform::kAttrArchive;
  const int hidden = platform::kAttrHidden;
  files.AddFile("/home/ana/docs/a.txt");
  files.AddFile("/home/ana/docs/notes");
  files.AddFile("/home/ana/docs/b.TXT");
  files.AddFile("/home/ana/docs/work/~$plan.txt");
  files.AddFile("/home/ana/docs/work/plan.txt");
  files.AddFile("/home/ana/docs/work/.cache.txt", hidden + archive);
  files.AddFile("/home/ana/docs/work/.keep.txt", hidden + archive + platform::kAttrReadOnly);
  files.AddFile("/home/ana/docs/work/deep/c.txt.bak");
  files.AddFile("/home/ana/docs/work/deep/c..txt");
  files.AddFolder("/home/ana/docs/.trash",
                  platform::kAttrDirectory + hidden + platform::kAttrSystem);
  files.AddFile("/home/ana/docs/.trash/gone.txt");
  files.AddFile("/home/ana/docs/pics/d.jpg");
  // The trailing false makes locked.txt a file that cannot be opened.
  files.AddFile("/home/ana/docs/pics/locked.txt", archive, false);
}

// Queues one extension answer and one folder answer; each run of the command takes one of each,
// and an empty answer stands for cancel.
void Answer(fakes::FakeServices& fake, const std::string& extension, const std::string& folder) {
  fake.dialogs.inputResults.push_back(extension);
  fake.dialogs.browseResults.push_back(folder);
}

}  // namespace

class TestAddAllCommand : public QObject {
  Q_OBJECT

 private slots:
  void firstRunOffersStarAndTheChoosersDefault() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    Answer(fake, "*", "/home/ana/docs");
    scan::AddAllFilesInFolder(fake.services);

    // A first run offers * and an empty start folder.
    QCOMPARE(fake.dialogs.prompts.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.prompts[0].prompt, std::string(kPrompt));
    QCOMPARE(fake.dialogs.prompts[0].title, std::string("Tessaline"));
    QCOMPARE(fake.dialogs.prompts[0].defaultText, std::string("*"));
    QCOMPARE(fake.dialogs.browses.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.browses[0].prompt, std::string("Please select folder:"));
    QCOMPARE(fake.dialogs.browses[0].startFolder, std::string());
    // The expected writes hold Extension twice, then LastFolder once a folder is picked.
    QCOMPARE(fake.settings.writes,
             (Writes{{"Extension", "*"}, {"Extension", "*"}, {"LastFolder", "/home/ana/docs"}}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void nextRunOffersTheLastAnswers() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    fake.settings.values = {{"Extension", "txt"}, {"LastFolder", "/home/ana/docs/work"}};
    Answer(fake, "txt", "/home/ana/docs/work");
    scan::AddAllFilesInFolder(fake.services);
    // The stored answers come back as the defaults.
    QCOMPARE(fake.dialogs.prompts[0].defaultText, std::string("txt"));
    QCOMPARE(fake.dialogs.browses[0].startFolder, std::string("/home/ana/docs/work"));
  }

  // Folder by folder, breadth first, the picked folder's own files first;
  // each folder's files in listing order.
  void addsMatchingFilesOfTheWholeTree_data() {
    QTest::addColumn<std::string>("extension");
    QTest::addColumn<Rows>("rows");
    // The expected order matches names sorted byte by byte, not the order BuildDocs added them, so
    // pics comes before work. .trash and its gone.txt never appear. Of the files, .keep.txt is
    // added while .cache.txt, ~$plan.txt and locked.txt never are.
    QTest::newRow("every/star") << std::string("*")
                                << Rows{"/home/ana/docs/a.txt",
                                        "/home/ana/docs/b.TXT",
                                        "/home/ana/docs/notes",
                                        "/home/ana/docs/pics/d.jpg",
                                        "/home/ana/docs/work/.keep.txt",
                                        "/home/ana/docs/work/plan.txt",
                                        "/home/ana/docs/work/deep/c..txt",
                                        "/home/ana/docs/work/deep/c.txt.bak"};
    // The extension matches in any case, and only as the part after the last dot, so c.txt.bak is
    // not a txt file.
    QTest::newRow("extension/any-case")
        << std::string("txt")
        << Rows{"/home/ana/docs/a.txt", "/home/ana/docs/b.TXT", "/home/ana/docs/work/.keep.txt",
                "/home/ana/docs/work/plan.txt", "/home/ana/docs/work/deep/c..txt"};
    QTest::newRow("extension/upper-case-answer")
        << std::string("TXT")
        << Rows{"/home/ana/docs/a.txt", "/home/ana/docs/b.TXT", "/home/ana/docs/work/.keep.txt",
                "/home/ana/docs/work/plan.txt", "/home/ana/docs/work/deep/c..txt"};
    // A typed dot stays part of the extension, so only c..txt, ending in "..txt", matches.
    QTest::newRow("extension/typed-with-dot")
        << std::string(".txt") << Rows{"/home/ana/docs/work/deep/c..txt"};
    QTest::newRow("extension/only-the-last")
        << std::string("bak") << Rows{"/home/ana/docs/work/deep/c.txt.bak"};
    QTest::newRow("extension/none") << std::string("pdf") << Rows{};
  }

  void addsMatchingFilesOfTheWholeTree() {
    QFETCH(std::string, extension);
    QFETCH(Rows, rows);
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    // The existing row stays first and every found file is appended after it.
    fake.list.rows = {"/already/there.txt"};
    Answer(fake, extension, "/home/ana/docs");
    scan::AddAllFilesInFolder(fake.services);
    rows.insert(rows.begin(), "/already/there.txt");
    QCOMPARE(fake.list.rows, rows);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void filesAlreadyListedAreAddedAgain() {
    fakes::FakeServices fake;
    fake.files.AddFile("/p/a.txt");
    Answer(fake, "*", "/p");
    Answer(fake, "*", "/p");
    scan::AddAllFilesInFolder(fake.services);
    scan::AddAllFilesInFolder(fake.services);
    // Rows already there are not checked, so the same file is added twice.
    QCOMPARE(fake.list.rows, (Rows{"/p/a.txt", "/p/a.txt"}));
  }

  void rootFolderGivesSingleSeparators() {
    fakes::FakeServices fake;
    fake.files.AddFile("/a.txt");
    fake.files.AddFile("/etc/b.txt");
    Answer(fake, "txt", "/");
    scan::AddAllFilesInFolder(fake.services);
    // The root folder yields /a.txt and /etc/b.txt, not doubled slashes.
    QCOMPARE(fake.list.rows, (Rows{"/a.txt", "/etc/b.txt"}));
  }

  void cancelAtTheExtensionStoresNothingAndAsksNoFolder_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("first-run") << false;
    QTest::newRow("with-stored-answers") << true;
  }

  void cancelAtTheExtensionStoresNothingAndAsksNoFolder() {
    QFETCH(bool, stored);
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    if (stored) fake.settings.values = {{"Extension", "doc"}, {"LastFolder", "/home/ana"}};
    // An empty answer to the extension prompt cancels.
    fake.dialogs.inputResults.push_back("");
    scan::AddAllFilesInFolder(fake.services);
    // Nothing follows the cancel: no folder question, no writes, no pointer change, no rows and no
    // messages, whether or not answers were stored.
    QCOMPARE(fake.dialogs.prompts.size(), std::size_t{1});
    QVERIFY(fake.dialogs.browses.empty());
    QVERIFY(fake.settings.writes.empty());
    QVERIFY(fake.pointer.history.empty());
    QVERIFY(fake.list.rows.empty());
    QVERIFY(fake.dialogs.messages.empty());
  }

  void cancelAtTheFolderKeepsTheExtensionAndChangesNothingElse() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    fake.settings.values = {{"LastFolder", "/home/ana"}};
    Answer(fake, "jpg", "");
    scan::AddAllFilesInFolder(fake.services);
    // The extension was written before the folder question, so it stays written when the folder is
    // cancelled. LastFolder keeps its old value and no scan runs.
    QCOMPARE(fake.settings.writes, (Writes{{"Extension", "jpg"}, {"Extension", "jpg"}}));
    QCOMPARE(fake.settings.values.at("LastFolder"), std::string("/home/ana"));
    QVERIFY(fake.pointer.history.empty());
    QVERIFY(fake.list.rows.empty());
    QVERIFY(fake.dialogs.messages.empty());
  }

  // The window is busy for the whole scan, whatever the pointer was before.
  void waitPointerDuringTheScanDefaultAfter() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    // A custom pointer beforehand shows that the end sets the default, not the earlier value.
    fake.pointer.value = platform::kPointerCustom;
    std::vector<int> seenAtYields;
    // Each yield records the pointer, so the check covers the whole scan.
    fake.eventLoop.onYield = [&](std::size_t) { seenAtYields.push_back(fake.pointer.Get()); };
    Answer(fake, "*", "/home/ana/docs");
    scan::AddAllFilesInFolder(fake.services);
    QVERIFY(!seenAtYields.empty());
    QVERIFY(std::all_of(seenAtYields.begin(), seenAtYields.end(),
                        [](int pointer) { return pointer == platform::kPointerWait; }));
    QCOMPARE(fake.pointer.history,
             (std::vector<int>{platform::kPointerWait, platform::kPointerDefault}));
  }

  void deniedPickedFolderAddsAndShowsNothing() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    // Failures are keyed to folder paths with a trailing slash. With the picked folder's
    // subfolders unreadable, the command adds nothing and shows nothing, yet the pointer ends at
    // default.
    fake.files.FailOn(Op::ListSubFolders, "/home/ana/docs/",
                      platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    Answer(fake, "*", "/home/ana/docs");
    scan::AddAllFilesInFolder(fake.services);
    QVERIFY(fake.list.rows.empty());
    QVERIFY(fake.dialogs.messages.empty());
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);
  }

  // A folder whose files cannot be listed is reported and left; the next
  // folders still give theirs.
  void failedFileListingIsReportedAndTheScanGoesOn() {
    fakes::FakeServices fake;
    BuildDocs(fake.files);
    // Only work's own files are lost: its subfolder deep is still scanned and gives c..txt, and
    // the failure is reported once.
    fake.files.FailOn(Op::ListFiles, "/home/ana/docs/work/",
                      platform::Failure(platform::kErrOther, "Input/output error"));
    Answer(fake, "txt", "/home/ana/docs");
    scan::AddAllFilesInFolder(fake.services);
    QCOMPARE(fake.list.rows, (Rows{"/home/ana/docs/a.txt", "/home/ana/docs/b.TXT",
                                   "/home/ana/docs/work/deep/c..txt"}));
    QCOMPARE(fake.dialogs.ErrorReports(),
             Rows{fakes::FakeServices::Report("Input/output error", kLocation, 124)});
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);
  }

  void unreadableAttributesAreReportedAndTheFileStillAdded() {
    fakes::FakeServices fake;
    fake.files.AddFile("/p/a.txt");
    fake.files.AddFile("/p/b.txt");
    // The file whose attributes cannot be read is reported and still added, in its place before
    // b.txt.
    fake.files.FailOn(Op::Attributes, "/p/a.txt",
                      platform::Failure(platform::kErrOther, "Stale file handle"));
    Answer(fake, "txt", "/p");
    scan::AddAllFilesInFolder(fake.services);
    QCOMPARE(fake.list.rows, (Rows{"/p/a.txt", "/p/b.txt"}));
    QCOMPARE(fake.dialogs.ErrorReports(),
             Rows{fakes::FakeServices::Report("Stale file handle", kLocation, 134)});
  }

  // The walk reports under its own name; the command goes on with what the
  // walk leaves.
  void walkReportsUnderItsOwnLocation() {
    fakes::FakeServices fake;
    fake.files.AddFile("/p/a.txt");
    fake.files.AddFile("/p/q/b.txt");
    // The walk reports with its own location and line; b.txt inside /p/q is still added.
    fake.files.FailOn(Op::GetFolder, "/p/q/",
                      platform::Failure(platform::kErrOther, "Input/output error"));
    Answer(fake, "txt", "/p");
    scan::AddAllFilesInFolder(fake.services);
    QCOMPARE(fake.list.rows, (Rows{"/p/a.txt", "/p/q/b.txt"}));
    QCOMPARE(
        fake.dialogs.ErrorReports(),
        Rows{fakes::FakeServices::Report(
            "Input/output error", "in Fennick2021/08/31.AddFolder.GetSubDirectories2016 ", 158)});
  }

  void settingsFailuresAreReportedAtTheirSteps() {
    fakes::FakeServices fake;
    fake.files.AddFile("/p/a.txt");
    // Each write fails, and the expected reports come at three different report lines, one per
    // write. The file is still added.
    fake.settings.writeFailure =
        platform::Failure(platform::kErrPermissionDenied, "Permission denied");
    Answer(fake, "txt", "/p");
    scan::AddAllFilesInFolder(fake.services);
    QCOMPARE(fake.list.rows, Rows{"/p/a.txt"});
    QCOMPARE(fake.dialogs.ErrorReports(),
             (Rows{fakes::FakeServices::Report("Permission denied", kLocation, 100),
                   fakes::FakeServices::Report("Permission denied", kLocation, 104),
                   fakes::FakeServices::Report("Permission denied", kLocation, 334)}));
  }

  void unreadableSettingsEndTheCommandAfterTheReport() {
    fakes::FakeServices fake;
    fake.settings.readFailure =
        platform::Failure(platform::kErrOther, "Settings file is unreadable");
    // A read failure is reported once and the command ends before either prompt.
    scan::AddAllFilesInFolder(fake.services);
    QVERIFY(fake.dialogs.prompts.empty());
    QVERIFY(fake.dialogs.browses.empty());
    QCOMPARE(fake.dialogs.ErrorReports(),
             Rows{fakes::FakeServices::Report("Settings file is unreadable", kLocation, 100)});
  }

  // Nothing guards against a second click during a scan: the second run
  // scans in full inside the first, and its end restores the default pointer
  // while the first is still at work.
  void secondRunDuringAScanRunsInside() {
    fakes::FakeServices fake;
    fake.files.AddFile("/p/a.txt");
    fake.files.AddFile("/p/q/b.txt");
    Answer(fake, "txt", "/p");
    Answer(fake, "txt", "/p/q");
    bool clicked = false;
    // The first yield of the outer run starts a second run once; clicked stops the inner run's own
    // yields from starting a third.
    fake.eventLoop.onYield = [&](std::size_t) {
      if (clicked) return;
      clicked = true;
      scan::AddAllFilesInFolder(fake.services);
    };
    scan::AddAllFilesInFolder(fake.services);
    // The inner run, answered with /p/q, adds b.txt before the outer run adds anything. The outer
    // then adds a.txt and b.txt itself.
    QCOMPARE(fake.list.rows, (Rows{"/p/q/b.txt", "/p/a.txt", "/p/q/b.txt"}));
    // Each run sets the wait pointer at its start and the default at its end, so the inner end
    // leaves the default showing while the outer still scans.
    QCOMPARE(fake.pointer.history,
             (std::vector<int>{platform::kPointerWait, platform::kPointerWait,
                               platform::kPointerDefault, platform::kPointerDefault}));
  }
};

// The command runs on fakes alone, so no GUI application is made.
QTEST_GUILESS_MAIN(TestAddAllCommand)
#include "test_add_all_command.moc"
