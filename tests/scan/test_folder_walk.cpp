// The folder walk over golden trees built in the fake file system: the order
// it gives, what it leaves out, how it meets failures, and where it yields.
#include <QTest>

#include "fakes/fake_services.h"
#include "platform/limits.h"
#include "scan/add_folder.h"

using namespace tessaline;
using Folders = std::vector<std::string>;
using Op = fakes::FakeFileSystem::Op;

Q_DECLARE_METATYPE(Folders)

namespace {

constexpr char kWalkLocation[] = "in Fennick2021/08/31.AddFolder.GetSubDirectories2016 ";

platform::Failure Denied() { return {platform::kErrPermissionDenied, "Permission denied"}; }
platform::Failure Broken() { return {platform::kErrOther, "Input/output error"}; }

Folders Walked(fakes::FakeServices& fake, Folders folders, bool recurse = true) {
  scan::GetSubDirectories2016(fake.services, folders, recurse);
  return folders;
}

// r
// |- a
// |  |- a1
// |  |  `- a1x
// |  `- a2
// |- b
// |  `- b1
// `- c
void BuildThreeLevels(fakes::FakeFileSystem& files) {
  files.AddFolder("/r/a/a1/a1x");
  files.AddFolder("/r/a/a2");
  files.AddFolder("/r/b/b1");
  files.AddFolder("/r/c");
  files.AddFile("/r/a/file.txt");
}

}  // namespace

class TestFolderWalk : public QObject {
  Q_OBJECT

 private slots:
  void walksBreadthFirstLevelByLevel() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    QCOMPARE(Walked(fake, {"/r/"}), (Folders{"/r/", "/r/a/", "/r/b/", "/r/c/", "/r/a/a1/",
                                             "/r/a/a2/", "/r/b/b1/", "/r/a/a1/a1x/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void seedsKeepTheirPlaceAndTheirTreesFollowInTheirOrder() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    QCOMPARE(
        Walked(fake, {"/r/c/", "/r/b/", "/r/a/"}),
        (Folders{"/r/c/", "/r/b/", "/r/a/", "/r/b/b1/", "/r/a/a1/", "/r/a/a2/", "/r/a/a1/a1x/"}));
  }

  void withoutRecursionOnlyTheFirstLevelIsAdded() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    QCOMPARE(Walked(fake, {"/r/"}, false), (Folders{"/r/", "/r/a/", "/r/b/", "/r/c/"}));
  }

  // One yield per folder opened, per sub-folder listed, and per found folder
  // that each nested second pass tests: a folder d levels down is tested d
  // times.
  void yieldsOncePerFolderOpenedListedAndTested() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    Walked(fake, {"/r/"});
    const std::size_t opened = 8;
    const std::size_t listed = 7;
    const std::size_t tested = 3 * 1 + 3 * 2 + 1 * 3;
    QCOMPARE(fake.eventLoop.yields, opened + listed + tested);
  }

  void emptyListStaysEmptyAndNothingIsRead() {
    fakes::FakeServices fake;
    QCOMPARE(Walked(fake, {}), Folders{});
    QVERIFY(fake.files.calls.empty());
    QCOMPARE(fake.eventLoop.yields, std::size_t{0});
  }

  void seedThatIsNoFolderStaysAndGivesNothing() {
    fakes::FakeServices fake;
    fake.files.AddFile("/r/file.txt");
    QCOMPARE(Walked(fake, {"/r/file.txt/", "/r/missing/"}),
             (Folders{"/r/file.txt/", "/r/missing/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  // Everything a walk must leave out, or keep, in one tree.
  void skipsWhatTheRulesLeaveOut() {
    fakes::FakeServices fake;
    fakes::FakeFileSystem& files = fake.files;
    const int dir = platform::kAttrDirectory;
    const int hidden = platform::kAttrHidden;
    const int system = platform::kAttrSystem;
    const int alias = platform::kAttrAlias;
    const int archive = platform::kAttrArchive;
    files.AddFolder("/r/hidden", dir + hidden);
    files.AddFolder("/r/hidden/in");
    files.AddFolder("/r/hidden-system", dir + hidden + system);
    files.AddFolder("/r/hidden-system/in");
    files.AddFolder("/r/hidden-system-archive", dir + hidden + system + archive);
    files.AddFolder("/r/hidden-system-archive/in");
    files.AddFolder("/r/target");
    files.AddFolderLink("/r/hidden-system-link", "/r/target", dir + hidden + system + alias);
    files.AddFolderLink("/r/link", "/r/target");
    files.AddFolder("/r/Photos \u2013 2024/in");
    files.AddFolder("/r/\u0424\u043e\u0442\u043e/\u7167\u7247");
    files.AddFolder("/r/tab\tname/in");
    files.AddFolder("/r/c1\u0085name/in");
    files.AddFolder("/r/latin1-\xe9/in");
    files.AddFolder("/r/why?/in");
    const std::string longName(platform::kMaxPathLength, 'n');
    files.AddFolder("/r/" + longName + "/in");
    // "/r/" + name + "/" reaches the limit exactly: returned, not descended.
    const std::string limitName(platform::kMaxPathLength - 4, 'p');
    files.AddFolder("/r/" + limitName + "/in");

    QCOMPARE(Walked(fake, {"/r/"}),
             (Folders{"/r/", "/r/hidden/", "/r/hidden-system-archive/", "/r/target/", "/r/link/",
                      "/r/Photos \u2013 2024/", "/r/\u0424\u043e\u0442\u043e/",
                      "/r/" + limitName + "/", "/r/hidden/in/", "/r/hidden-system-archive/in/",
                      "/r/Photos \u2013 2024/in/", "/r/\u0424\u043e\u0442\u043e/\u7167\u7247/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void hiddenSystemSeedIsNotListedUnlessItIsARoot_data() {
    QTest::addColumn<bool>("root");
    QTest::addColumn<Folders>("expected");
    QTest::newRow("plain-folder/not-listed") << false << Folders{"/mnt/"};
    QTest::newRow("root/listed") << true << Folders{"/mnt/", "/mnt/in/"};
  }

  void hiddenSystemSeedIsNotListedUnlessItIsARoot() {
    QFETCH(bool, root);
    QFETCH(Folders, expected);
    fakes::FakeServices fake;
    fake.files.AddFolder("/mnt/in");
    fake.files.SetAttributes(
        "/mnt", platform::kAttrDirectory + platform::kAttrHidden + platform::kAttrSystem);
    if (root) fake.files.MarkRoot("/mnt");
    QCOMPARE(Walked(fake, {"/mnt/"}), expected);
  }

  // The root's own entry carries the doubled separator; the platform takes
  // such paths, and the list's add step collapses them.
  void rootSeedGivesDoubledSeparators() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/a/b");
    QCOMPARE(Walked(fake, {"//"}), (Folders{"//", "//a/", "//a/b/"}));
  }

  void walkingAWalkedListAddsTheTreeAgain() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/r/a/a1");
    fake.files.AddFolder("/r/b");
    const Folders once = Walked(fake, {"/r/"});
    QCOMPARE(once, (Folders{"/r/", "/r/a/", "/r/b/", "/r/a/a1/"}));
    QCOMPARE(Walked(fake, once), (Folders{"/r/", "/r/a/", "/r/b/", "/r/a/a1/", "/r/a/", "/r/b/",
                                          "/r/a/a1/", "/r/a/a1/"}));
  }

  void deniedOrVanishedSeedLeavesTheList_data() {
    QTest::addColumn<int>("number");
    QTest::newRow("denied") << platform::kErrPermissionDenied;
    QTest::newRow("vanished") << platform::kErrPathNotFound;
  }

  void deniedOrVanishedSeedLeavesTheList() {
    QFETCH(int, number);
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::ListSubFolders, "/r/b/", platform::Failure(number, "Refused"));
    QCOMPARE(Walked(fake, {"/r/a/", "/r/b/", "/r/c/"}),
             (Folders{"/r/a/", "/r/c/", "/r/a/a1/", "/r/a/a2/", "/r/a/a1/a1x/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void listMayEndUpEmpty() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::ListSubFolders, "/r/", Denied());
    QCOMPARE(Walked(fake, {"/r/"}), Folders{});
    QVERIFY(fake.dialogs.messages.empty());
  }

  void otherListingFailureKeepsTheSeed() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::ListSubFolders, "/r/b/", Broken());
    QCOMPARE(Walked(fake, {"/r/b/", "/r/c/"}), (Folders{"/r/b/", "/r/c/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  void deniedSubFolderIsDropped() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::ListSubFolders, "/r/a/", Denied());
    QCOMPARE(Walked(fake, {"/r/"}), (Folders{"/r/", "/r/b/", "/r/c/", "/r/b/b1/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  // The sub-folders listed before the failure are kept, even though the
  // denied folder itself leaves the list.
  void listingThatFailsPartWayKeepsWhatItGave() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::ListSubFolders, "/r/", Denied(), 2);
    QCOMPARE(Walked(fake, {"/r/"}),
             (Folders{"/r/a/", "/r/b/", "/r/a/a1/", "/r/a/a2/", "/r/b/b1/", "/r/a/a1/a1x/"}));
  }

  void failureOpeningAFolderIsSilentAndTheWalkGoesOn_data() {
    QTest::addColumn<int>("number");
    QTest::addColumn<Folders>("expected");
    QTest::newRow("denied/leaves") << platform::kErrPermissionDenied << Folders{"/r/a/", "/r/c/"};
    QTest::newRow("other/stays") << platform::kErrOther << Folders{"/r/a/", "/r/b/", "/r/c/"};
  }

  void failureOpeningAFolderIsSilentAndTheWalkGoesOn() {
    QFETCH(int, number);
    QFETCH(Folders, expected);
    fakes::FakeServices fake;
    fake.files.AddFolder("/r/a");
    fake.files.AddFolder("/r/b/in");
    fake.files.AddFolder("/r/c");
    fake.files.FailOn(Op::GetFolder, "/r/b/", platform::Failure(number, "Refused"));
    QCOMPARE(Walked(fake, {"/r/a/", "/r/b/", "/r/c/"}), expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  // The failing folder's entry is found again by searching from the start,
  // so an earlier equal entry is the one that goes; the entry being visited
  // stays, and no entry is visited twice or skipped.
  void removalTakesTheFirstEqualEntry() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/a/x");
    fake.files.AddFolder("/b/y");
    fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield == 3) fake.files.FailOn(Op::ListSubFolders, "/a/", Denied());  // while opening /b/
    };
    QCOMPARE(Walked(fake, {"/a/", "/b/", "/a/"}), (Folders{"/b/", "/a/", "/a/x/", "/b/y/"}));
  }

  // The second pass tests each found folder afresh; a failing test is
  // reported with the walk's location and label, and the folder is kept.
  void secondPassFailureIsReportedAndTheFolderKept() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::GetFolder, "/r/b/", Broken());
    QCOMPARE(Walked(fake, {"/r/"}),
             (Folders{"/r/", "/r/a/", "/r/b/", "/r/c/", "/r/a/a1/", "/r/a/a2/", "/r/a/a1/a1x/"}));
    const std::string report =
        fakes::FakeServices::Report("Input/output error", kWalkLocation, 158);
    QCOMPARE(fake.dialogs.ErrorReports(), Folders{report});
    QCOMPARE(fake.dialogs.messages[0].title, std::string("Application Error"));
  }

  // A folder tested by several nested second passes is reported by each.
  void deepFolderFailingItsTestIsReportedAtEveryLevel() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(Op::GetFolder, "/r/a/a1/a1x/", Broken());
    const Folders walked = Walked(fake, {"/r/"});
    QCOMPARE(walked.back(), std::string("/r/a/a1/a1x/"));
    QCOMPARE(fake.dialogs.ErrorReports().size(), std::size_t{3});
  }

  // Nothing is remembered between tests: a folder removed during the walk is
  // not added, one created during it is seen where the walk still looks.
  void changesDuringTheWalkShowInTheNextTest() {
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.eventLoop.onYield = [&](std::size_t yield) {
      if (yield == 1) {
        fake.files.Remove("/r/c");
        fake.files.AddFolder("/r/d");
      }
    };
    QCOMPARE(Walked(fake, {"/r/"}), (Folders{"/r/", "/r/a/", "/r/b/", "/r/d/", "/r/a/a1/",
                                             "/r/a/a2/", "/r/b/b1/", "/r/a/a1/a1x/"}));
  }

  // Links that lead back to a folder the walk is inside are neither listed
  // nor added; a link to a folder elsewhere is walked like any folder.
  void linkBackToAnAncestorIsLeftOut() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/r/a");
    fake.files.AddFolder("/r/b");
    fake.files.AddFolderLink("/r/a/up", "/r");
    fake.files.AddFolderLink("/r/a/self", "/r/a");
    fake.files.AddFolderLink("/r/a/to-b", "/r/b");
    fake.files.AddFolderLink("/r/b/to-a", "/r/a");
    QCOMPARE(Walked(fake, {"/r/"}), (Folders{"/r/", "/r/a/", "/r/b/", "/r/a/to-b/", "/r/b/to-a/"}));
  }

  void linkBackToTheSeedThroughAnotherNameIsLeftOut() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/data/photos/2024");
    fake.files.AddFolderLink("/data/photos/2024/all", "/data/photos");
    fake.files.AddFolderLink("/home/photos", "/data/photos");
    QCOMPARE(Walked(fake, {"/home/photos/"}), (Folders{"/home/photos/", "/home/photos/2024/"}));
  }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "test_folder_walk.moc"
