// The folder walk over golden trees built in the fake file system: the order
// it gives, what it leaves out, how it meets failures, and where it yields.
#include <QTest>
#include <algorithm>

#include "fakes/fake_services.h"
#include "platform/limits.h"
#include "scan/add_folder.h"

using namespace tessaline;
using Folders = std::vector<std::string>;
using Op = fakes::FakeFileSystem::Op;

Q_DECLARE_METATYPE(Folders)
Q_DECLARE_METATYPE(std::string)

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

    // The links lead to "target", which the walk takes by its own name.
    QCOMPARE(Walked(fake, {"/r/"}),
             (Folders{"/r/", "/r/hidden/", "/r/hidden-system-archive/", "/r/Photos \u2013 2024/",
                      "/r/" + limitName + "/", "/r/target/", "/r/\u0424\u043e\u0442\u043e/",
                      "/r/hidden/in/", "/r/hidden-system-archive/in/", "/r/Photos \u2013 2024/in/",
                      "/r/\u0424\u043e\u0442\u043e/\u7167\u7247/"}));
    QVERIFY(fake.dialogs.messages.empty());
  }

  // A folder handed to the walk was chosen, dropped or named: it is walked
  // whatever its attributes, a drive root or not. Below it, a hidden system
  // folder (on this platform, a name beginning with a dot) is passed over
  // with its tree, and so is a name the walk cannot take; a caller that asks
  // hears of each such folder once, with the reason; asked to, the walk
  // takes the hidden system folders too.
  void whatTheWalkPassesOver_data() {
    QTest::addColumn<Folders>("seeds");
    QTest::addColumn<bool>("hiddenSystemFolders");
    QTest::addColumn<Folders>("walked");
    QTest::addColumn<Folders>("passedOver");
    QTest::newRow("dot-folder/below")
        << Folders{"/r/"} << false << Folders{"/r/", "/r/src/", "/r/src/lib/"}
        << Folders{"/r/.git/ hidden", "/r/src/.cache/ hidden"};
    QTest::newRow("dot-folder/named")
        << Folders{"/r/.git/"} << false << Folders{"/r/.git/", "/r/.git/objects/"} << Folders{};
    QTest::newRow("dot-folder/root")
        << Folders{"/mnt/"} << false << Folders{"/mnt/", "/mnt/in/"} << Folders{};
    QTest::newRow("dot-folder/asked-for")
        << Folders{"/r/"} << true << Folders{"/r/",
                                             "/r/.git/",
                                             "/r/src/",
                                             "/r/.git/objects/",
                                             "/r/src/.cache/",
                                             "/r/src/lib/",
                                             "/r/src/.cache/deep/"}
        << Folders{};
    QTest::newRow("names/unsafe") << Folders{"/u/"} << false
                                  << Folders{"/u/", "/u/fine/", "/u/fine/in/"}
                                  << Folders{"/u/c1\u0085name/ control",
                                             "/u/latin1-\xe9/ not-utf-8",
                                             "/u/" + std::string(platform::kMaxPathLength, 'n') +
                                                 "/ too-long",
                                             "/u/tab\tname/ control", "/u/why?/ question"};
  }
  void whatTheWalkPassesOver() {
    QFETCH(Folders, seeds);
    QFETCH(bool, hiddenSystemFolders);
    QFETCH(Folders, walked);
    QFETCH(Folders, passedOver);
    fakes::FakeServices fake;
    fakes::FakeFileSystem& files = fake.files;
    const int hiddenSystem =
        platform::kAttrDirectory + platform::kAttrHidden + platform::kAttrSystem;
    files.AddFolder("/r/.git/objects");
    files.SetAttributes("/r/.git", hiddenSystem);
    files.AddFolder("/r/src/.cache/deep");
    files.SetAttributes("/r/src/.cache", hiddenSystem);
    files.AddFolder("/r/src/lib");
    files.AddFolder("/mnt/in");
    files.SetAttributes("/mnt", hiddenSystem);
    for (const std::string& name : Folders{"fine", "tab\tname", "c1\u0085name", "latin1-\xe9",
                                           "why?", std::string(platform::kMaxPathLength, 'n')}) {
      files.AddFolder("/u/" + name + "/in");
    }

    Folders heard;
    scan::WalkOptions options;
    options.hiddenSystemFolders = hiddenSystemFolders;
    options.passedOver = [&](const std::string& folder, scan::PassedOver why) {
      static const char* const kWhy[] = {"too-long", "not-utf-8", "control", "question", "hidden"};
      heard.push_back(folder + " " + kWhy[static_cast<int>(why)]);
    };
    scan::GetSubDirectories2016(fake.services, seeds, true, options);
    QCOMPARE(seeds, walked);
    std::sort(heard.begin(), heard.end());
    QCOMPARE(heard, passedOver);
    QVERIFY(fake.dialogs.messages.empty());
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

  // A folder whose opening or listing fails contributes what it gave before
  // the failure; a denied or vanished one leaves the list; nothing is shown.
  void failingFolderIsLeftOutSilently_data() {
    QTest::addColumn<int>("op");
    QTest::addColumn<std::string>("failing");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("after");
    QTest::addColumn<Folders>("seeds");
    QTest::addColumn<Folders>("expected");
    const int list = static_cast<int>(Op::ListSubFolders);
    const int open = static_cast<int>(Op::GetFolder);
    const int denied = platform::kErrPermissionDenied;
    const int gone = platform::kErrPathNotFound;
    const int other = platform::kErrOther;
    const Folders threeSeeds{"/r/a/", "/r/b/", "/r/c/"};
    const Folders withoutB{"/r/a/", "/r/c/", "/r/a/a1/", "/r/a/a2/", "/r/a/a1/a1x/"};
    QTest::newRow("listing-denied/seed-leaves")
        << list << std::string("/r/b/") << denied << 0 << threeSeeds << withoutB;
    QTest::newRow("listing-gone/seed-leaves")
        << list << std::string("/r/b/") << gone << 0 << threeSeeds << withoutB;
    QTest::newRow("listing-denied/list-may-end-up-empty")
        << list << std::string("/r/") << denied << 0 << Folders{"/r/"} << Folders{};
    QTest::newRow("listing-other/seed-stays")
        << list << std::string("/r/b/") << other << 0 << Folders{"/r/b/", "/r/c/"}
        << Folders{"/r/b/", "/r/c/"};
    QTest::newRow("listing-denied/sub-folder-dropped")
        << list << std::string("/r/a/") << denied << 0 << Folders{"/r/"}
        << Folders{"/r/", "/r/b/", "/r/c/", "/r/b/b1/"};
    // The denied folder leaves the list; what it listed first stays.
    QTest::newRow("listing-denied/part-way-keeps-what-it-gave")
        << list << std::string("/r/") << denied << 2 << Folders{"/r/"}
        << Folders{"/r/a/", "/r/b/", "/r/a/a1/", "/r/a/a2/", "/r/b/b1/", "/r/a/a1/a1x/"};
    QTest::newRow("opening-denied/seed-leaves")
        << open << std::string("/r/b/") << denied << 0 << threeSeeds << withoutB;
    QTest::newRow("opening-other/seed-stays")
        << open << std::string("/r/b/") << other << 0 << threeSeeds
        << Folders{"/r/a/", "/r/b/", "/r/c/", "/r/a/a1/", "/r/a/a2/", "/r/a/a1/a1x/"};
  }

  void failingFolderIsLeftOutSilently() {
    QFETCH(int, op);
    QFETCH(std::string, failing);
    QFETCH(int, number);
    QFETCH(int, after);
    QFETCH(Folders, seeds);
    QFETCH(Folders, expected);
    fakes::FakeServices fake;
    BuildThreeLevels(fake.files);
    fake.files.FailOn(static_cast<Op>(op), failing, platform::Failure(number, "Refused"),
                      static_cast<std::size_t>(after));
    QCOMPARE(Walked(fake, seeds), expected);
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

  // Each folder's sub-folders are taken in name order, letter case ignored,
  // whatever order the listing gives them in.
  void subFoldersComeInNameOrder() {
    fakes::FakeServices fake;
    for (const char* path : {"/r/beta/zeta", "/r/beta/Alpha", "/r/gamma", "/r/alpha2", "/r/Alpha",
                             "/r/a", "/r/A", "/r/\u00e9t\u00e9", "/r/Zulu"}) {
      fake.files.AddFolder(path);
    }
    QCOMPARE(Walked(fake, {"/r/"}),
             (Folders{"/r/", "/r/A/", "/r/a/", "/r/Alpha/", "/r/alpha2/", "/r/beta/", "/r/gamma/",
                      "/r/Zulu/", "/r/\u00e9t\u00e9/", "/r/beta/Alpha/", "/r/beta/zeta/"}));
  }

  // A link back to a folder the walk is inside, or to one it takes in by
  // its own name, is neither listed nor added.
  void linkToAFolderTheWalkTakesAnywayIsLeftOut() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/r/a");
    fake.files.AddFolder("/r/b");
    fake.files.AddFolderLink("/r/a/up", "/r");
    fake.files.AddFolderLink("/r/a/self", "/r/a");
    fake.files.AddFolderLink("/r/a/to-b", "/r/b");
    fake.files.AddFolderLink("/r/b/to-a", "/r/a");
    QCOMPARE(Walked(fake, {"/r/"}), (Folders{"/r/", "/r/a/", "/r/b/"}));
  }

  void linkBackToTheSeedThroughAnotherNameIsLeftOut() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/data/photos/2024");
    fake.files.AddFolderLink("/data/photos/2024/all", "/data/photos");
    fake.files.AddFolderLink("/home/photos", "/data/photos");
    QCOMPARE(Walked(fake, {"/home/photos/"}), (Folders{"/home/photos/", "/home/photos/2024/"}));
  }

  // Golden trees with links: the walk stays inside the seeded folder's tree
  // and goes through each folder once.
  void linksLeadNeitherOutNorTwice_data() {
    QTest::addColumn<QString>("tree");
    QTest::addColumn<Folders>("expected");
    QTest::newRow("outside/left-out") << QStringLiteral("outside") << Folders{"/r/", "/r/real/"};
    QTest::newRow("beside-its-target/real-name-kept")
        << QStringLiteral("beside") << Folders{"/r/", "/r/release-3/", "/r/release-3/bin/"};
    // The link is met before the folder's own name: the folder is walked by
    // its own name, and not through the link.
    QTest::newRow("elsewhere-in-the-tree/real-name-kept")
        << QStringLiteral("cousin")
        << Folders{"/r/", "/r/a/", "/r/b/", "/r/b/deep/", "/r/b/deep/inner/"};
    // A level above the folder, the link is taken in and walked before the
    // folder turns up; all it brought in gives way to the real names.
    QTest::newRow("a-level-above/real-name-kept")
        << QStringLiteral("above")
        << Folders{"/r/", "/r/b/", "/r/b/c/", "/r/b/c/deep/", "/r/b/c/deep/inner/"};
    // The walk does not go into the hidden system folder, so the folder
    // inside it is reached only through the link.
    QTest::newRow("inside-where-the-walk-does-not-go/walked")
        << QStringLiteral("unreached") << Folders{"/r/", "/r/shortcut/"};
    QTest::newRow("fan-out/each-folder-once")
        << QStringLiteral("fan-out")
        << Folders{"/r/", "/r/f/", "/r/f/f/", "/r/f/f/f/", "/r/f/f/f/f/", "/r/f/f/f/f/f/"};
  }

  void linksLeadNeitherOutNorTwice() {
    QFETCH(QString, tree);
    QFETCH(Folders, expected);
    fakes::FakeServices fake;
    fakes::FakeFileSystem& files = fake.files;
    if (tree == QStringLiteral("outside")) {
      files.AddFolder("/home/ana/documents/private");
      files.AddFolder("/r/real");
      files.AddFolderLink("/r/docs", "/home/ana/documents");
    } else if (tree == QStringLiteral("beside")) {
      files.AddFolder("/r/release-3/bin");
      files.AddFolderLink("/r/current", "/r/release-3");
    } else if (tree == QStringLiteral("cousin")) {
      files.AddFolder("/r/a");
      files.AddFolder("/r/b/deep/inner");
      files.AddFolderLink("/r/a/shortcut", "/r/b/deep");
    } else if (tree == QStringLiteral("above")) {
      files.AddFolder("/r/b/c/deep/inner");
      files.AddFolderLink("/r/shortcut", "/r/b/c/deep");
    } else if (tree == QStringLiteral("unreached")) {
      files.AddFolder("/r/system/data");
      files.SetAttributes("/r/system",
                          platform::kAttrDirectory + platform::kAttrHidden + platform::kAttrSystem);
      files.AddFolderLink("/r/shortcut", "/r/system/data");
    } else {
      // Each folder links twice to the next: followed blindly, the links
      // double the paths at every level.
      std::string folder = "/r";
      for (int level = 0; level < 5; ++level) {
        files.AddFolder(folder + "/f");
        files.AddFolderLink(folder + "/link-1", folder + "/f");
        files.AddFolderLink(folder + "/link-2", folder + "/f");
        folder += "/f";
      }
    }
    QCOMPARE(Walked(fake, {"/r/"}), expected);
    QVERIFY(fake.dialogs.messages.empty());
  }

  // Twenty-two levels that each link twice to the next: every folder is
  // listed once, not once per path of links.
  void linksThatFanOutDoNotMultiplyTheWalk() {
    fakes::FakeServices fake;
    std::string folder = "/r";
    for (int level = 0; level < 22; ++level) {
      fake.files.AddFolderLink(folder + "/a", folder + "/z");
      fake.files.AddFolderLink(folder + "/b", folder + "/z");
      fake.files.AddFolder(folder + "/z");
      folder += "/z";
    }
    const Folders walked = Walked(fake, {"/r/"});
    QCOMPARE(walked.size(), std::size_t{23});
    QCOMPARE(walked.back(), folder + "/");
    const auto listings =
        std::count_if(fake.files.calls.begin(), fake.files.calls.end(),
                      [](const auto& call) { return call.first == Op::ListSubFolders; });
    QCOMPARE(listings, std::ptrdiff_t{23});
  }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "test_folder_walk.moc"
