// Listing one folder's files and admitting a found file to the list, against
// the fake file system.
#include <QTest>

#include "fakes/fake_services.h"
#include "scan/add_folder.h"

using namespace tessaline;
using Names = std::vector<std::string>;

// Registers std::string as a Qt meta-type so that data columns can carry it through addColumn and
// QFETCH; Names needs the same registration on the next line.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(Names)

namespace {

// The location that each admission Steps object carries; an expected report is built from this
// same text, so it has to match character for character what AddFoundFile reports.
constexpr char kAddAllLocation[] = "in Brackwater2021/08/31.Form1.PushButton4_Click ";

// One folder holding the kinds of names a listing has to tell apart.
void BuildMixedFolder(fakes::FakeFileSystem& files) {
  // Files are added in this order, and the listing tests expect it as the output order.
  files.AddFile("/data/a.txt");
  files.AddFile("/data/B.TXT");
  files.AddFile("/data/notes");
  files.AddFile("/data/report.txt.bak");
  files.AddFile("/data/x..txt");
  // A hidden file with the archive bit still appears in every matching listing, so listing does
  // not apply the hidden rule that admission applies.
  files.AddFile("/data/.profile.txt", platform::kAttrHidden | platform::kAttrArchive);
  // Created as not openable: this file is missing from every expected listing, so listing keeps
  // only files that pass the open test.
  files.AddFile("/data/locked.txt", platform::kAttrArchive, false);
  // A folder whose name matches "*.txt" is not listed, and neither is the file inside it, because
  // a listing covers one folder's own files.
  files.AddFolder("/data/folder.txt");
  files.AddFile("/data/folder.txt/inner.txt");
  // A name that is not UTF-8 beside its "?" twin: only the twin is listed.
  files.AddFile("/data/bad\xff.txt");
  files.AddFile("/data/bad?.txt");
  files.AddFile("/data/tab.doc");
}

}  // namespace

// Checks the helpers that find and admit files: ListFilesInFolder, AddFoundFile, HasUnsafeChars
// and IsFolder. Each slot builds its own fake, so no state carries over from one slot to the next.
class TestFoundFiles : public QObject {
  Q_OBJECT

 private slots:
  // "*.*" and "*" give the same set, including "notes", which has no dot. "*.txt" ignores letter
  // case (B.TXT), matches only the last extension (report.txt.bak is left out) and includes
  // x..txt. "*..txt" matches x..txt alone.
  void listsMatchingOpenableFilesInListingOrder_data() {
    QTest::addColumn<std::string>("pattern");
    QTest::addColumn<Names>("expected");
    QTest::newRow("every/star-dot-star")
        << std::string("*.*") << Names{"a.txt",  "B.TXT",        "notes",    "report.txt.bak",
                                       "x..txt", ".profile.txt", "bad?.txt", "tab.doc"};
    QTest::newRow("every/star") << std::string("*")
                                << Names{"a.txt",  "B.TXT",        "notes",    "report.txt.bak",
                                         "x..txt", ".profile.txt", "bad?.txt", "tab.doc"};
    QTest::newRow("extension/any-case")
        << std::string("*.txt") << Names{"a.txt", "B.TXT", "x..txt", ".profile.txt", "bad?.txt"};
    QTest::newRow("extension/typed-with-dot") << std::string("*..txt") << Names{"x..txt"};
    QTest::newRow("extension/last-only") << std::string("*.bak") << Names{"report.txt.bak"};
    QTest::newRow("extension/one-letter-wild") << std::string("*.d?c") << Names{"tab.doc"};
    QTest::newRow("extension/none-match") << std::string("*.pdf") << Names{};
  }

  // Each pattern is run once without and once with a trailing separator, and both runs must give
  // the same names in the same order.
  void listsMatchingOpenableFilesInListingOrder() {
    QFETCH(std::string, pattern);
    QFETCH(Names, expected);
    fakes::FakeFileSystem files;
    BuildMixedFolder(files);
    QCOMPARE(scan::ListFilesInFolder(files, "/data", pattern), expected);
    QCOMPARE(scan::ListFilesInFolder(files, "/data/", pattern), expected);
  }

  // A folder with no files, a missing path and a path to a file all give an empty list rather than
  // an exception.
  void missingOrEmptyFolderListsNothing() {
    fakes::FakeFileSystem files;
    files.AddFolder("/empty");
    files.AddFile("/file.txt");
    QCOMPARE(scan::ListFilesInFolder(files, "/empty", "*.*"), Names{});
    QCOMPARE(scan::ListFilesInFolder(files, "/missing", "*.*"), Names{});
    QCOMPARE(scan::ListFilesInFolder(files, "/file.txt", "*.*"), Names{});
  }

  // The failure is set on "/data/" but the call passes "/data", so the separator is added before
  // the folder is listed. The listing's failure reaches the caller as a platform::Failure.
  void listingFailurePassesToTheCaller() {
    fakes::FakeFileSystem files;
    files.AddFile("/data/a.txt");
    files.FailOn(fakes::FakeFileSystem::Op::ListFiles, "/data/",
                 platform::Failure(platform::kErrOther, "Input/output error"));
    QVERIFY_THROWS_EXCEPTION(platform::Failure, scan::ListFilesInFolder(files, "/data", "*.*"));
  }

  // A leading "~" skips the file, but a "~" inside the name does not. Hidden with archive is
  // skipped, but adding read-only or alias, or dropping archive, lets the file in. A file that
  // cannot be opened is skipped. The folder and the name are joined with one separator, so "/"
  // gives "/a.txt" and "//data/" gives "/data/a.txt".
  void admissionRule_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<bool>("openable");
    QTest::addColumn<Names>("rows");
    const int archive = platform::kAttrArchive;
    const int hidden = platform::kAttrHidden;
    const int readOnly = platform::kAttrReadOnly;
    QTest::newRow("plain/added") << std::string("/data") << std::string("a.txt") << archive << true
                                 << Names{"/data/a.txt"};
    QTest::newRow("plain/no-archive-bit")
        << std::string("/data") << std::string("a.txt") << 0 << true << Names{"/data/a.txt"};
    QTest::newRow("tilde/skipped")
        << std::string("/data") << std::string("~$draft.doc") << archive << true << Names{};
    QTest::newRow("tilde/inside-name-added") << std::string("/data") << std::string("a~b.txt")
                                             << archive << true << Names{"/data/a~b.txt"};
    QTest::newRow("hidden/archive-skipped")
        << std::string("/data") << std::string(".env") << hidden + archive << true << Names{};
    QTest::newRow("hidden/read-only-added")
        << std::string("/data") << std::string(".env") << hidden + archive + readOnly << true
        << Names{"/data/.env"};
    QTest::newRow("hidden/alone-added")
        << std::string("/data") << std::string(".env") << hidden << true << Names{"/data/.env"};
    QTest::newRow("hidden/link-added")
        << std::string("/data") << std::string(".env") << hidden + archive + platform::kAttrAlias
        << true << Names{"/data/.env"};
    QTest::newRow("unopenable/skipped")
        << std::string("/data") << std::string("a.txt") << archive << false << Names{};
    QTest::newRow("separators/root")
        << std::string("/") << std::string("a.txt") << archive << true << Names{"/a.txt"};
    QTest::newRow("separators/doubled") << std::string("//data/") << std::string("a.txt") << archive
                                        << true << Names{"/data/a.txt"};
  }

  // The Steps object traps failures into the fake's error report. An empty dialog list shows that
  // no row raised a report while being admitted.
  void admissionRule() {
    QFETCH(std::string, folder);
    QFETCH(std::string, name);
    QFETCH(int, attributes);
    QFETCH(bool, openable);
    QFETCH(Names, rows);
    fakes::FakeServices fake;
    fake.files.AddFile(folder + "/" + name, attributes, openable);
    platform::Steps steps(fake.errorReport, kAddAllLocation);
    scan::AddFoundFile(fake.services, folder, name, steps);
    QCOMPARE(fake.list.rows, rows);
    QVERIFY(fake.dialogs.messages.empty());
  }

  // The open test runs before attributes are read, so a file that fails it never reaches the
  // attribute query; this loop checks every call that was recorded.
  void unopenableFileIsNotAskedForItsAttributes() {
    fakes::FakeServices fake;
    fake.files.AddFile("/data/a.txt", platform::kAttrArchive, false);
    platform::Steps steps(fake.errorReport, kAddAllLocation);
    scan::AddFoundFile(fake.services, "/data", "a.txt", steps);
    for (const auto& [op, path] : fake.files.calls)
      QVERIFY(op != fakes::FakeFileSystem::Op::Attributes);
  }

  // The open test passed, so the file is there: it is reported and still
  // added.
  void unreadableAttributesAreReportedAndTheFileIsAdded() {
    fakes::FakeServices fake;
    fake.files.AddFile("/data/a.txt");
    fake.files.FailOn(fakes::FakeFileSystem::Op::Attributes, "/data/a.txt",
                      platform::Failure(platform::kErrOther, "Stale file handle"));
    platform::Steps steps(fake.errorReport, kAddAllLocation);
    scan::AddFoundFile(fake.services, "/data", "a.txt", steps);
    QCOMPARE(fake.list.rows, Names{"/data/a.txt"});
    // The report carries the failure's own text together with the admission location.
    QCOMPARE(fake.dialogs.ErrorReports(),
             Names{fakes::FakeServices::Report("Stale file handle", kAddAllLocation, 134)});
  }

  // An untrapped Steps object lets the attribute failure escape as an exception. Nothing is added
  // and no dialog appears, unlike the trapped case above.
  void untrappedAdmissionPassesFailuresOn() {
    fakes::FakeServices fake;
    fake.files.AddFile("/data/a.txt");
    fake.files.FailOn(fakes::FakeFileSystem::Op::Attributes, "/data/a.txt",
                      platform::Failure(platform::kErrOther, "Stale file handle"));
    platform::Steps steps = platform::Steps::Untrapped();
    QVERIFY_THROWS_EXCEPTION(platform::Failure,
                             scan::AddFoundFile(fake.services, "/data", "a.txt", steps));
    QVERIFY(fake.list.rows.empty());
    QVERIFY(fake.dialogs.messages.empty());
  }

  // Empty text and valid UTF-8 outside ASCII count as safe. The unsafe cases are "?", C0 controls,
  // DEL, C1 controls up to U+009F, and malformed UTF-8: a stray byte, a truncated sequence, an
  // overlong form, an encoded surrogate and a code point above U+10FFFF.
  void unsafeCharacters_data() {
    QTest::addColumn<std::string>("name");
    QTest::addColumn<bool>("unsafe");
    QTest::newRow("safe/empty") << std::string() << false;
    QTest::newRow("safe/plain") << std::string("Holiday 2024") << false;
    QTest::newRow("safe/en-dash") << std::string("Photos \u2013 2024") << false;
    QTest::newRow("safe/cyrillic") << std::string("\u0424\u043e\u0442\u043e") << false;
    QTest::newRow("safe/chinese") << std::string("\u7167\u7247") << false;
    QTest::newRow("safe/no-break-space") << std::string("a\u00a0b") << false;
    QTest::newRow("safe/emoji") << std::string("trip \U0001F30A") << false;
    QTest::newRow("unsafe/question-mark") << std::string("why?") << true;
    QTest::newRow("unsafe/tab") << std::string("a\tb") << true;
    QTest::newRow("unsafe/newline") << std::string("a\nb") << true;
    QTest::newRow("unsafe/delete") << std::string("a\x7f") << true;
    QTest::newRow("unsafe/c1-control") << std::string("a\u0085b") << true;
    QTest::newRow("unsafe/c1-last") << std::string("a\u009f") << true;
    QTest::newRow("unsafe/invalid-byte") << std::string("caf\xe9") << true;
    QTest::newRow("unsafe/truncated-sequence") << std::string("a\xe2\x82") << true;
    QTest::newRow("unsafe/overlong-slash") << std::string("a\xc0\xaf") << true;
    QTest::newRow("unsafe/encoded-surrogate") << std::string("a\xed\xa0\x80") << true;
    QTest::newRow("unsafe/beyond-unicode") << std::string("a\xf4\x90\x80\x80") << true;
  }

  void unsafeCharacters() {
    QFETCH(std::string, name);
    QFETCH(bool, unsafe);
    QCOMPARE(scan::HasUnsafeChars(name), unsafe);
  }

  // IsFolder gives false, never an exception, for a file, for a missing path and for a path whose
  // attribute query fails. A trailing separator does not change the answer.
  void isFolderNeverFails() {
    fakes::FakeFileSystem files;
    files.AddFolder("/data/sub");
    files.AddFile("/data/a.txt");
    files.FailOn(fakes::FakeFileSystem::Op::Attributes, "/data/denied",
                 platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    QVERIFY(scan::IsFolder(files, "/data/sub"));
    QVERIFY(scan::IsFolder(files, "/data/sub/"));
    QVERIFY(!scan::IsFolder(files, "/data/a.txt"));
    QVERIFY(!scan::IsFolder(files, "/data/missing"));
    QVERIFY(!scan::IsFolder(files, "/data/denied"));
  }
};

// Runs the slots without creating a GUI application. The included .moc file supplies the
// meta-object code that Q_OBJECT needs for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestFoundFiles)
#include "test_found_files.moc"
