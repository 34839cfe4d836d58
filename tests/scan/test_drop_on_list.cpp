#include <QTest>
#include <algorithm>
#include <new>

#include "fakes/fake_services.h"
#include "scan/drop_on_list.h"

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

// The fake file system, running out of memory when it looks at one path.
class ThrowingFileSystem : public platform::FileSystem {
 public:
  ThrowingFileSystem(FakeFileSystem& files, std::string failing)
      : m_files(files), m_failing(std::move(failing)) {}

  int Attributes(const std::string& path) override {
    Check(path);
    return m_files.Attributes(path);
  }
  bool IsExistingFile(const std::string& path) override { return m_files.IsExistingFile(path); }
  std::optional<int> OpenableFileAttributes(const std::string& path) override {
    Check(path);
    return m_files.OpenableFileAttributes(path);
  }
  platform::FolderInfo GetFolder(const std::string& path) override {
    return m_files.GetFolder(path);
  }
  std::string RealLocation(const std::string& path) override { return m_files.RealLocation(path); }
  std::unique_ptr<platform::FolderProbe> ProbeFolders() override {
    return std::make_unique<platform::PathFolderProbe>(*this);
  }
  void ListSubFolders(const std::string& path,
                      const std::function<void(const platform::SubFolder&)>& visit) override {
    m_files.ListSubFolders(path, visit);
  }
  void ListOpenableFiles(
      const std::string& folder, const std::string& pattern,
      const std::function<void(const std::string&, platform::AttributeBounds)>& visit,
      const std::function<void(const std::string&)>& leftOut = {}) override {
    m_files.ListOpenableFiles(folder, pattern, visit, leftOut);
  }
  void ListEntryNames(const std::string& folder,
                      const std::function<void(const std::string&)>& visit) override {
    m_files.ListEntryNames(folder, visit);
  }
  void HoldFolders(bool hold) override { m_files.HoldFolders(hold); }

 private:
  void Check(const std::string& path) {
    if (path == m_failing) throw std::bad_alloc();
  }
  FakeFileSystem& m_files;
  std::string m_failing;
};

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
    scan::DropOnList(fake.services, dropped);
    Rows expected{"/earlier.txt"};
    expected.insert(expected.end(), dropped.begin(), dropped.end());
    QCOMPARE(fake.list.rows, expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void droppedFolderAddsItsTreeThroughTheAdmissionRule() {
    fakes::FakeServices fake;
    BuildTree(fake.files, "/home/ana/project");
    scan::DropOnList(fake.services, {"/home/ana/project"});
    QCOMPARE(fake.list.rows, (Rows{"/home/ana/project/a.txt", "/home/ana/project/readme",
                                   "/home/ana/project/other/d.txt", "/home/ana/project/sub/b.txt",
                                   "/home/ana/project/sub/deeper/c.txt"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void foldersAndFilesComeInTheOrderOfTheDrop() {
    fakes::FakeServices fake;
    BuildTree(fake.files, "/p");
    fake.files.AddFile("/q/x.txt");
    fake.files.AddFile("/q/s/y.txt");
    fake.files.AddFile("/loose.txt");
    scan::DropOnList(fake.services, {"/q", "/loose.txt", "/p/sub"});
    QCOMPARE(fake.list.rows,
             (Rows{"/q/x.txt", "/q/s/y.txt", "/loose.txt", "/p/sub/b.txt", "/p/sub/deeper/c.txt"}));
  }

  void folderDroppedWithATrailingSeparatorGivesCleanPaths() {
    fakes::FakeServices fake;
    fake.files.AddFile("/q/x.txt");
    fake.files.AddFile("/q/s/y.txt");
    scan::DropOnList(fake.services, {"/q/"});
    QCOMPARE(fake.list.rows, (Rows{"/q/x.txt", "/q/s/y.txt"}));
  }

  void emptyFolderAddsNothingAndShowsNothing() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/empty");
    fake.files.AddFolder("/empty/also-empty");
    scan::DropOnList(fake.services, {"/empty"});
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
    scan::DropOnList(fake.services, {"/f/1.txt", "/t", "/f/2.txt"});
    QCOMPARE(fake.list.rows, expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  void dropNeitherSetsNorHeedsTheBusyState() {
    fakes::FakeServices fake;
    fake.files.AddFile("/t/a.txt");
    fake.files.AddFile("/b.txt");
    fake.pointer.value = platform::kPointerWait;
    scan::DropOnList(fake.services, {"/t", "/b.txt"});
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
    fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield == 1) fake.list.Clear();  // while the walk opens the folder
    };
    scan::DropOnList(fake.services, {"/t"});
    QVERIFY(fake.eventLoop.yields > 1);
    QCOMPARE(fake.list.rows, (Rows{"/t/a.txt", "/t/s/b.txt"}));
  }

  // Within each folder the files come in name order, letter case ignored,
  // and the folders of one level in name order too.
  void rowsComeInNameOrderWithinEachFolder() {
    fakes::FakeServices fake;
    for (const char* path :
         {"/t/b.txt", "/t/C.txt", "/t/a.txt", "/t/zed/2.txt", "/t/zed/1.txt", "/t/Alpha/x.txt"}) {
      fake.files.AddFile(path);
    }
    scan::DropOnList(fake.services, {"/t"});
    QCOMPARE(fake.list.rows, (Rows{"/t/a.txt", "/t/b.txt", "/t/C.txt", "/t/Alpha/x.txt",
                                   "/t/zed/1.txt", "/t/zed/2.txt"}));
  }

  // A link inside the dropped folder that leads out of it is not followed;
  // a link to a file is a file like any other.
  void linksLeadingOutOfTheDroppedFolderAreLeftOut() {
    fakes::FakeServices fake;
    fake.files.AddFile("/home/ana/documents/private.txt");
    fake.files.AddFile("/t/a.txt");
    fake.files.AddFolderLink("/t/docs", "/home/ana/documents");
    scan::DropOnList(fake.services, {"/t"});
    QCOMPARE(fake.list.rows, Rows{"/t/a.txt"});
  }

  // Adding the found files yields between them, so a huge folder does not
  // freeze the window: no two rows come without a yield between them.
  void foundFilesAreAddedOneYieldApart() {
    fakes::FakeServices fake;
    for (int i = 0; i < 20; ++i) fake.files.AddFile("/t/" + std::to_string(i) + ".txt");
    std::size_t rowsAtLastYield = 0;
    std::size_t mostRowsBetweenYields = 0;
    fake.eventLoop.onYield = [&](std::size_t) {
      mostRowsBetweenYields =
          std::max(mostRowsBetweenYields, fake.list.rows.size() - rowsAtLastYield);
      rowsAtLastYield = fake.list.rows.size();
    };
    scan::DropOnList(fake.services, {"/t"});
    QCOMPARE(fake.list.rows.size(), std::size_t{20});
    QCOMPARE(mostRowsBetweenYields, std::size_t{1});
  }

  // Only the platform's failures are the drop's to swallow; anything else
  // (no memory left, a broken invariant) goes on to the application.
  void failuresOtherThanThePlatformsPassThrough_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("dropped-path") << QStringLiteral("/t");
    QTest::newRow("found-file") << QStringLiteral("/t/a.txt");
  }

  void failuresOtherThanThePlatformsPassThrough() {
    QFETCH(QString, where);
    fakes::FakeServices fake;
    fake.files.AddFile("/t/a.txt");
    ThrowingFileSystem files(fake.files, where.toStdString());
    platform::Services services = fake.services;
    platform::Services throwing = fakes::With(services, files, services.renamer, services.list);
    QVERIFY_THROWS_EXCEPTION(std::bad_alloc, scan::DropOnList(throwing, {"/t"}));
  }
};

QTEST_GUILESS_MAIN(TestDropOnList)
#include "test_drop_on_list.moc"
