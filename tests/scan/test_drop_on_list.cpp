#include <QTest>

#include "fakes/fake_services.h"
#include "filelist/drop_on_list.h"

using namespace tessaline;
using fakes::FakeFileSystem;
using platform::Failure;
using Rows = std::vector<std::string>;

namespace {

constexpr int kHiddenArchive = platform::kAttrHidden | platform::kAttrArchive;

// A small tree with one of everything the admission rule looks at.
void BuildTree(FakeFileSystem& files, const std::string& top) {
  files.AddFile(top + "/a.txt");
  files.AddFile(top + "/~a.txt.lock");
  files.AddFile(top + "/.hidden", kHiddenArchive);
  files.AddFile(top + "/readme");
  files.AddFile(top + "/sub/b.txt");
  files.AddFile(top + "/sub/deeper/c.txt");
  files.AddFile(top + "/other/d.txt");
}

}  // namespace

class TestDropOnList : public QObject {
  Q_OBJECT

 private slots:
  void droppedFilesAreListedExactlyAsDropped() {
    fakes::FakeServices fake;
    fake.files.AddFile("/home/ana/b.txt");
    fake.files.AddFile("/home/ana/a.txt");
    fake.files.AddFile("/home/ana/~draft.txt");
    fake.files.AddFile("/home/ana/.hidden", kHiddenArchive);
    fake.files.AddFile("/home/ana/locked.txt", platform::kAttrArchive, /*openable=*/false);
    fake.list.rows = {"/earlier.txt"};
    const Rows dropped{"/home/ana/b.txt",   "/home/ana//a.txt",     "/home/ana/~draft.txt",
                       "/home/ana/.hidden", "/home/ana/locked.txt", "/home/ana/b.txt"};
    filelist::DropOnList(fake.services, dropped);
    Rows expected{"/earlier.txt"};
    expected.insert(expected.end(), dropped.begin(), dropped.end());
    QCOMPARE(fake.list.rows, expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void droppedFolderAddsItsTreeThroughTheAdmissionRule() {
    fakes::FakeServices fake;
    BuildTree(fake.files, "/home/ana/project");
    filelist::DropOnList(fake.services, {"/home/ana/project"});
    QCOMPARE(fake.list.rows, (Rows{"/home/ana/project/a.txt", "/home/ana/project/readme",
                                   "/home/ana/project/sub/b.txt", "/home/ana/project/other/d.txt",
                                   "/home/ana/project/sub/deeper/c.txt"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void foldersAndFilesComeInTheOrderOfTheDrop() {
    fakes::FakeServices fake;
    BuildTree(fake.files, "/p");
    fake.files.AddFile("/q/x.txt");
    fake.files.AddFile("/q/s/y.txt");
    fake.files.AddFile("/loose.txt");
    filelist::DropOnList(fake.services, {"/q", "/loose.txt", "/p/sub"});
    QCOMPARE(fake.list.rows,
             (Rows{"/q/x.txt", "/q/s/y.txt", "/loose.txt", "/p/sub/b.txt", "/p/sub/deeper/c.txt"}));
  }

  void folderDroppedWithATrailingSeparatorGivesCleanPaths() {
    fakes::FakeServices fake;
    fake.files.AddFile("/q/x.txt");
    fake.files.AddFile("/q/s/y.txt");
    filelist::DropOnList(fake.services, {"/q/"});
    QCOMPARE(fake.list.rows, (Rows{"/q/x.txt", "/q/s/y.txt"}));
  }

  void emptyFolderAddsNothingAndShowsNothing() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/empty");
    fake.files.AddFolder("/empty/also-empty");
    filelist::DropOnList(fake.services, {"/empty"});
    QVERIFY(fake.list.rows.empty());
    QVERIFY(fake.dialogs.messages.empty());
  }

  void pathThatCannotBeTakenIsLeftOutAndTheDropGoesOn_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("failingPath");
    QTest::addColumn<Rows>("expected");

    const Rows all{"/f/1.txt", "/t/a.txt", "/t/b.txt", "/t/s/c.txt", "/f/2.txt"};
    const auto without = [&](const std::string& path) {
      Rows rows = all;
      std::erase(rows, path);
      return rows;
    };
    QTest::newRow("vanished/dropped-file") << -1 << "/f/1.txt" << without("/f/1.txt");
    QTest::newRow("attributes/dropped-file")
        << static_cast<int>(FakeFileSystem::Op::Attributes) << "/f/2.txt" << without("/f/2.txt");
    QTest::newRow("attributes/dropped-folder")
        << static_cast<int>(FakeFileSystem::Op::Attributes) << "/t" << Rows{"/f/1.txt", "/f/2.txt"};
    // A found file that goes between its open test and its attribute test.
    QTest::newRow("attributes/found-file")
        << static_cast<int>(FakeFileSystem::Op::Attributes) << "/t/a.txt" << without("/t/a.txt");
    QTest::newRow("listing/found-folder")
        << static_cast<int>(FakeFileSystem::Op::ListFiles) << "/t/s" << without("/t/s/c.txt");
  }
  void pathThatCannotBeTakenIsLeftOutAndTheDropGoesOn() {
    QFETCH(int, op);
    QFETCH(QString, failingPath);
    QFETCH(Rows, expected);

    fakes::FakeServices fake;
    fake.files.AddFile("/f/1.txt");
    fake.files.AddFile("/f/2.txt");
    fake.files.AddFile("/t/a.txt");
    fake.files.AddFile("/t/b.txt");
    fake.files.AddFile("/t/s/c.txt");
    const std::string failing = failingPath.toStdString();
    if (op < 0) {
      fake.files.Remove(failing);
    } else {
      fake.files.FailOn(static_cast<FakeFileSystem::Op>(op), failing,
                        Failure(platform::kErrPermissionDenied, "Permission denied"));
    }
    filelist::DropOnList(fake.services, {"/f/1.txt", "/t", "/f/2.txt"});
    QCOMPARE(fake.list.rows, expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void dropNeitherSetsNorHeedsTheBusyState() {
    fakes::FakeServices fake;
    fake.files.AddFile("/t/a.txt");
    fake.files.AddFile("/b.txt");
    fake.pointer.value = platform::kPointerWait;
    filelist::DropOnList(fake.services, {"/t", "/b.txt"});
    QCOMPARE(fake.list.rows, (Rows{"/t/a.txt", "/b.txt"}));
    QVERIFY(fake.pointer.history.empty());
  }

  // The walk yields between folders; a user may clear the list meanwhile,
  // and the drop then goes on adding to the emptied list.
  void clearingTheListDuringTheWalkKeepsLaterRows() {
    fakes::FakeServices fake;
    fake.files.AddFile("/t/a.txt");
    fake.files.AddFile("/t/s/b.txt");
    fake.list.rows = {"/earlier.txt"};
    fake.eventLoop.onYield = [&](std::size_t) { fake.list.Clear(); };
    filelist::DropOnList(fake.services, {"/t"});
    QVERIFY(fake.eventLoop.yields > 0);
    QCOMPARE(fake.list.rows, (Rows{"/t/a.txt", "/t/s/b.txt"}));
  }
};

QTEST_GUILESS_MAIN(TestDropOnList)
#include "test_drop_on_list.moc"
