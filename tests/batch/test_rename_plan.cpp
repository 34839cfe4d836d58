#include <QTest>

#include "batch/rename_plan.h"
#include "fakes/fake_file_system.h"

using namespace tessaline;
using batch::PlannedRename;
using Outcome = PlannedRename::Outcome;
using Paths = std::vector<std::string>;

// One row of an expected plan: the outcome, the new path, the reason.
struct Expected {
  Outcome outcome;
  std::string target;
  std::string reason;
  friend bool operator==(const Expected&, const Expected&) = default;
};
using Plan = std::vector<Expected>;

Q_DECLARE_METATYPE(Paths)
Q_DECLARE_METATYPE(Plan)

namespace {

batch::PackedStrings Packed(const Paths& paths) {
  batch::PackedStrings packed;
  for (const std::string& path : paths) packed.Add(path);
  return packed;
}

// Files f0.txt, f1.txt, ... in `folder` (ending in "/"), on disk and listed.
void AddNumberedFiles(fakes::FakeFileSystem& files, Paths& listed, const std::string& folder,
                      int count) {
  for (int i = 0; i < count; ++i) {
    listed.push_back(folder + "f" + std::to_string(i) + ".txt");
    files.AddFile(listed.back());
  }
}

const std::string kExists(batch::kTargetExists);
const std::string kTwice(batch::kListedTwice);
const std::string kSame(batch::kSameNewName);

Plan Outcomes(const batch::RenamePlan& rows) {
  Plan plan;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlannedRename row = rows[i];
    plan.push_back({row.outcome, std::string(row.target), std::string(row.reason)});
  }
  return plan;
}

}  // namespace

class TestRenamePlan : public QObject {
  Q_OBJECT

 private slots:
  void eachRowGetsItsOutcome_data() {
    QTest::addColumn<Paths>("onDisk");
    QTest::addColumn<Paths>("listed");
    QTest::addColumn<Plan>("expected");

    QTest::newRow("plain/renamed and unchanged")
        << Paths{"/d/a.txt", "/d/b.csv", "/d/c", "/d/e.CSV"}
        << Paths{"/d/a.txt", "/d/b.csv", "/d/c", "/d/e.CSV"}
        << Plan{{Outcome::Rename, "/d/a.csv", ""},
                {Outcome::Unchanged, "/d/b.csv", ""},
                {Outcome::Rename, "/d/c.csv", ""},
                {Outcome::Rename, "/d/e.csv", ""}};
    QTest::newRow("clash/target exists")
        << Paths{"/d/a.txt", "/d/a.csv", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt"}
        << Plan{{Outcome::Refused, "/d/a.csv", kExists}, {Outcome::Rename, "/d/b.csv", ""}};
    QTest::newRow("clash/target is a folder")
        << Paths{"/d/a.txt", "/d/a.csv/inner"} << Paths{"/d/a.txt"}
        << Plan{{Outcome::Refused, "/d/a.csv", kExists}};
    QTest::newRow("clash/listed file keeps the name another wants")
        << Paths{"/d/a.txt", "/d/a.csv"} << Paths{"/d/a.txt", "/d/a.csv"}
        << Plan{{Outcome::Refused, "/d/a.csv", kExists}, {Outcome::Unchanged, "/d/a.csv", ""}};
    QTest::newRow("clash/two files get one name")
        << Paths{"/d/a.txt", "/d/a.log", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt", "/d/a.log"}
        << Plan{{Outcome::Refused, "/d/a.csv", kSame},
                {Outcome::Rename, "/d/b.csv", ""},
                {Outcome::Refused, "/d/a.csv", kSame}};
    QTest::newRow("clash/listed twice")
        << Paths{"/d/a.txt", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt", "/d/a.txt"}
        << Plan{{Outcome::Refused, "/d/a.csv", kTwice},
                {Outcome::Rename, "/d/b.csv", ""},
                {Outcome::Refused, "/d/a.csv", kTwice}};
    // A file listed twice is not renamed, so its new name is no clash for
    // a third file.
    QTest::newRow("clash/listed twice frees its new name")
        << Paths{"/d/a.txt", "/d/a.log"} << Paths{"/d/a.txt", "/d/a.txt", "/d/a.log"}
        << Plan{{Outcome::Refused, "/d/a.csv", kTwice},
                {Outcome::Refused, "/d/a.csv", kTwice},
                {Outcome::Rename, "/d/a.csv", ""}};
    // Rows of one folder met apart, with another folder's rows between.
    QTest::newRow("clash/rows of one folder apart")
        << Paths{"/d/a.txt", "/d/b.txt", "/e/a.txt", "/e/a.log"}
        << Paths{"/d/a.txt", "/e/a.txt", "/d/b.txt", "/e/a.log", "/d/a.txt"}
        << Plan{{Outcome::Refused, "/d/a.csv", kTwice},
                {Outcome::Refused, "/e/a.csv", kSame},
                {Outcome::Rename, "/d/b.csv", ""},
                {Outcome::Refused, "/e/a.csv", kSame},
                {Outcome::Refused, "/d/a.csv", kTwice}};
    QTest::newRow("clash/a missing file is left to the rename")
        << Paths{} << Paths{"/d/gone.txt"} << Plan{{Outcome::Rename, "/d/gone.csv", ""}};
  }

  void eachRowGetsItsOutcome() {
    QFETCH(Paths, onDisk);
    QFETCH(Paths, listed);
    QFETCH(Plan, expected);
    fakes::FakeFileSystem files;
    for (const std::string& path : onDisk) files.AddFile(path);
    QCOMPARE(Outcomes(batch::PlanRenames(files, Packed(listed), "csv")), expected);
    for (const auto& call : files.calls) QVERIFY(call.first != fakes::FakeFileSystem::Op::Rename);
  }

  // Many new names in one folder are checked against one listing of it: the
  // same answers, and no look at each name.
  void aFolderFullOfNewNamesIsListedOnce() {
    fakes::FakeFileSystem files;
    Paths listed;
    AddNumberedFiles(files, listed, "/d/", 100);
    files.AddFile("/d/f7.csv");
    files.AddFolder("/d/f8.csv");
    // Two rows after one new name that is also taken stay refused for the
    // first reason; a name the listing cannot give is looked at by itself.
    for (const std::string path : {"/d/g.txt", "/d/g.TXT", "/d/caf\xe9.txt"}) {
      listed.push_back(path);
      files.AddFile(path);
    }
    files.AddFile("/d/g.csv");
    files.AddFile("/d/caf\xe9.csv");
    const Plan plan = Outcomes(batch::PlanRenames(files, Packed(listed), "csv"));
    for (std::size_t i = 0; i < 100; ++i) {
      const bool taken = i == 7 || i == 8;
      QCOMPARE(plan[i].outcome, taken ? Outcome::Refused : Outcome::Rename);
      QCOMPARE(plan[i].reason, taken ? kExists : std::string());
    }
    QCOMPARE(plan[100].reason, kSame);
    QCOMPARE(plan[101].reason, kSame);
    QCOMPARE(plan[102].reason, kExists);
    std::size_t looks = 0;
    for (const auto& call : files.calls) {
      if (call.first == fakes::FakeFileSystem::Op::IsExistingFile) ++looks;
    }
    QCOMPARE(looks, std::size_t{1});
  }

  // A listing that fails part-way keeps what it showed, and every other new
  // name of the folder is looked at by itself.
  void aFailedListingFallsBackToLooks() {
    fakes::FakeFileSystem files;
    Paths listed;
    AddNumberedFiles(files, listed, "/d/", 40);
    files.AddFile("/d/f3.csv");
    files.AddFolder("/d/f5.csv");
    files.FailOn(fakes::FakeFileSystem::Op::ListSubFolders, "/d",
                 platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    const batch::RenamePlan plan = batch::PlanRenames(files, Packed(listed), "csv");
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const bool taken = i == 3 || i == 5;
      QCOMPARE(plan[i].outcome, taken ? Outcome::Refused : Outcome::Rename);
    }
  }

  // Rows of many folders, some listed and some looked up name by name, met
  // out of order: each new name is checked against its own folder alone.
  void eachFolderIsCheckedOnItsOwn() {
    fakes::FakeFileSystem files;
    Paths listed;
    for (int f = 0; f < 40; ++f) {
      const std::string folder = "/d" + std::to_string(f) + "/";
      AddNumberedFiles(files, listed, folder, f % 2 == 0 ? 40 : 2);
      files.AddFile(folder + "f1.csv");
    }
    std::reverse(listed.begin(), listed.end());
    const batch::RenamePlan plan = batch::PlanRenames(files, Packed(listed), "csv");
    QCOMPARE(plan.size(), listed.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const bool taken = listed[i].ends_with("/f1.txt");
      QCOMPARE(std::string(plan[i].path), listed[i]);
      QCOMPARE(plan[i].outcome, taken ? Outcome::Refused : Outcome::Rename);
      QCOMPARE(plan[i].reason, taken ? batch::kTargetExists : std::string_view());
    }
  }

  // Where letter case is ignored, photo.jpg names photo.JPG itself: that is
  // the file, not a clash, and the rename tells the two apart.
  void aChangeOfLetterCaseIsNoClash() {
    fakes::FakeFileSystem files;
    files.caseInsensitive = true;
    files.AddFile("/d/photo.JPG");
    files.AddFile("/d/other.TXT");
    files.AddFile("/d/other.jpg");
    const Plan plan =
        Outcomes(batch::PlanRenames(files, Packed({"/d/photo.JPG", "/d/other.TXT"}), "jpg"));
    QCOMPARE(plan, (Plan{{Outcome::Rename, "/d/photo.jpg", ""},
                         {Outcome::Refused, "/d/other.jpg", kExists}}));
  }
};

QTEST_GUILESS_MAIN(TestRenamePlan)
#include "test_rename_plan.moc"
