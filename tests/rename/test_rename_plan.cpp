#include <QTest>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "rename/rename_plan.h"

#include "fakes/fake_file_system.h"
#include "platform/posix/posix_file_system.h"

using namespace tessaline;
using rename::PlannedRename;
using rename::RowStatus;
using Paths = std::vector<std::string>;

// One row of an expected plan: the outcome, the new path, the reason.
struct Expected {
  RowStatus status;
  std::string target;
  std::string reason;
  friend bool operator==(const Expected&, const Expected&) = default;
};
using Plan = std::vector<Expected>;

Q_DECLARE_METATYPE(Paths)
Q_DECLARE_METATYPE(Plan)
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<tessaline::rename::RowStatus>)

namespace {

platform::PackedStrings Packed(const Paths& paths) {
  platform::PackedStrings packed;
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

const std::string kExists(rename::kTargetExists);
const std::string kTwice(rename::kListedTwice);
const std::string kSame(rename::kSameNewName);
const std::string kMissing(rename::kNoSuchFile);

Plan Outcomes(const rename::RenamePlan& rows) {
  Plan plan;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const PlannedRename row = rows[i];
    plan.push_back({row.status, std::string(row.target), std::string(row.reason)});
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
        << Plan{{RowStatus::Rename, "/d/a.csv", ""},
                {RowStatus::Unchanged, "/d/b.csv", ""},
                {RowStatus::Rename, "/d/c.csv", ""},
                {RowStatus::Rename, "/d/e.csv", ""}};
    QTest::newRow("clash/target exists")
        << Paths{"/d/a.txt", "/d/a.csv", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt"}
        << Plan{{RowStatus::TargetExists, "/d/a.csv", kExists},
                {RowStatus::Rename, "/d/b.csv", ""}};
    QTest::newRow("clash/target is a folder")
        << Paths{"/d/a.txt", "/d/a.csv/inner"} << Paths{"/d/a.txt"}
        << Plan{{RowStatus::TargetExists, "/d/a.csv", kExists}};
    QTest::newRow("clash/listed file keeps the name another wants")
        << Paths{"/d/a.txt", "/d/a.csv"} << Paths{"/d/a.txt", "/d/a.csv"}
        << Plan{{RowStatus::TargetExists, "/d/a.csv", kExists},
                {RowStatus::Unchanged, "/d/a.csv", ""}};
    QTest::newRow("clash/two files get one name")
        << Paths{"/d/a.txt", "/d/a.log", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt", "/d/a.log"}
        << Plan{{RowStatus::SameNewName, "/d/a.csv", kSame},
                {RowStatus::Rename, "/d/b.csv", ""},
                {RowStatus::SameNewName, "/d/a.csv", kSame}};
    QTest::newRow("clash/listed twice")
        << Paths{"/d/a.txt", "/d/b.txt"} << Paths{"/d/a.txt", "/d/b.txt", "/d/a.txt"}
        << Plan{{RowStatus::ListedTwice, "/d/a.csv", kTwice},
                {RowStatus::Rename, "/d/b.csv", ""},
                {RowStatus::ListedTwice, "/d/a.csv", kTwice}};
    // A file listed twice is not renamed, so its new name is no clash for
    // a third file.
    QTest::newRow("clash/listed twice frees its new name")
        << Paths{"/d/a.txt", "/d/a.log"} << Paths{"/d/a.txt", "/d/a.txt", "/d/a.log"}
        << Plan{{RowStatus::ListedTwice, "/d/a.csv", kTwice},
                {RowStatus::ListedTwice, "/d/a.csv", kTwice},
                {RowStatus::Rename, "/d/a.csv", ""}};
    // Rows of one folder met apart, with another folder's rows between.
    QTest::newRow("clash/rows of one folder apart")
        << Paths{"/d/a.txt", "/d/b.txt", "/e/a.txt", "/e/a.log"}
        << Paths{"/d/a.txt", "/e/a.txt", "/d/b.txt", "/e/a.log", "/d/a.txt"}
        << Plan{{RowStatus::ListedTwice, "/d/a.csv", kTwice},
                {RowStatus::SameNewName, "/e/a.csv", kSame},
                {RowStatus::Rename, "/d/b.csv", ""},
                {RowStatus::SameNewName, "/e/a.csv", kSame},
                {RowStatus::ListedTwice, "/d/a.csv", kTwice}};
    QTest::newRow("missing/no such file")
        << Paths{"/d/b.txt"} << Paths{"/d/gone.txt", "/d/b.txt"}
        << Plan{{RowStatus::Missing, "/d/gone.csv", kMissing}, {RowStatus::Rename, "/d/b.csv", ""}};
    QTest::newRow("missing/no such folder")
        << Paths{} << Paths{"/e/gone.txt"} << Plan{{RowStatus::Missing, "/e/gone.csv", kMissing}};
    // A missing file wants no name, so another file may have it.
    QTest::newRow("missing/frees its new name")
        << Paths{"/d/a.log"} << Paths{"/d/a.txt", "/d/a.log"}
        << Plan{{RowStatus::Missing, "/d/a.csv", kMissing}, {RowStatus::Rename, "/d/a.csv", ""}};
  }

  void eachRowGetsItsOutcome() {
    QFETCH(Paths, onDisk);
    QFETCH(Paths, listed);
    QFETCH(Plan, expected);
    fakes::FakeFileSystem files;
    for (const std::string& path : onDisk) files.AddFile(path);
    QCOMPARE(Outcomes(rename::PlanRenames(files, files, Packed(listed), "csv")), expected);
    for (const auto& call : files.calls) QVERIFY(call.first != fakes::FakeFileSystem::Op::Rename);
  }

  // One row each: the status every reader of the plan goes by, and the
  // preview's words for it.
  void eachRowGetsItsStatus_data() {
    QTest::addColumn<Paths>("onDisk");
    QTest::addColumn<Paths>("listed");
    QTest::addColumn<std::string>("newExtension");
    QTest::addColumn<std::vector<RowStatus>>("expected");
    using S = std::vector<RowStatus>;
    const std::string longStem(250, 'n');

    QTest::newRow("fine/renamed") << Paths{"/d/a.txt"} << Paths{"/d/a.txt"} << std::string("csv")
                                  << S{RowStatus::Rename};
    QTest::newRow("fine/unchanged")
        << Paths{"/d/a.csv"} << Paths{"/d/a.csv"} << std::string("csv") << S{RowStatus::Unchanged};
    QTest::newRow("twice/one spelling")
        << Paths{"/d/a.txt"} << Paths{"/d/a.txt", "/d//a.txt"} << std::string("csv")
        << S{RowStatus::ListedTwice, RowStatus::ListedTwice};
    // /e leads to /d: the same file by another folder's name.
    QTest::newRow("twice/through a linked folder")
        << Paths{"/d/a.txt", "/d/b.txt"} << Paths{"/d/a.txt", "/e/a.txt", "/e/b.txt"}
        << std::string("csv")
        << S{RowStatus::ListedTwice, RowStatus::ListedTwice, RowStatus::Rename};
    QTest::newRow("same name/two rows to one")
        << Paths{"/d/a.txt", "/d/a.log"} << Paths{"/d/a.txt", "/d/a.log"} << std::string("csv")
        << S{RowStatus::SameNewName, RowStatus::SameNewName};
    QTest::newRow("exists/same spelling") << Paths{"/d/a.txt", "/d/a.csv"} << Paths{"/d/a.txt"}
                                          << std::string("csv") << S{RowStatus::TargetExists};
    // On a disk that keeps case, a.TXT beside a.txt is a file of its own.
    QTest::newRow("exists/case only on a case-keeping disk")
        << Paths{"/d/a.TXT", "/d/a.txt"} << Paths{"/d/a.TXT"} << std::string("txt")
        << S{RowStatus::TargetExists};
    QTest::newRow("exists/case only with no other file")
        << Paths{"/d/a.TXT"} << Paths{"/d/a.TXT"} << std::string("txt") << S{RowStatus::Rename};
    QTest::newRow("missing/file") << Paths{"/d/b.txt"} << Paths{"/d/a.txt"} << std::string("csv")
                                  << S{RowStatus::Missing};
    QTest::newRow("missing/unchanged stays unchanged")
        << Paths{} << Paths{"/d/a.csv"} << std::string("csv") << S{RowStatus::Unchanged};
    QTest::newRow("long/new name past the limit")
        << Paths{"/d/" + longStem + ".t"} << Paths{"/d/" + longStem + ".t"} << std::string("csvcsv")
        << S{RowStatus::NameTooLong};
    QTest::newRow("long/new name at the limit")
        << Paths{"/d/" + longStem + ".t"} << Paths{"/d/" + longStem + ".t"} << std::string("csvc")
        << S{RowStatus::Rename};
    QTest::newRow("slash/in the text") << Paths{"/d/a.txt"} << Paths{"/d/a.txt"}
                                       << std::string("c/v") << S{RowStatus::BadExtension};
    QTest::newRow("slash/alone") << Paths{"/d/a.txt"} << Paths{"/d/a.txt"} << std::string("/")
                                 << S{RowStatus::BadExtension};
    // The naming rule's own cases: a dotfile's whole name after the dot is
    // its extension, and a leading dot in the text is kept.
    QTest::newRow("naming/dotfile") << Paths{"/d/.profile"} << Paths{"/d/.profile"}
                                    << std::string("csv") << S{RowStatus::Rename};
    QTest::newRow("naming/dotfile onto another")
        << Paths{"/d/.profile", "/d/.csv"} << Paths{"/d/.profile"} << std::string("csv")
        << S{RowStatus::TargetExists};
    QTest::newRow("naming/leading dot in the text")
        << Paths{"/d/a.txt", "/d/a.csv"} << Paths{"/d/a.txt"} << std::string(".csv")
        << S{RowStatus::Rename};
    QTest::newRow("naming/no dot") << Paths{"/d/README", "/d/README.csv"} << Paths{"/d/README"}
                                   << std::string("csv") << S{RowStatus::TargetExists};
  }

  void eachRowGetsItsStatus() {
    QFETCH(Paths, onDisk);
    QFETCH(Paths, listed);
    QFETCH(std::string, newExtension);
    QFETCH(std::vector<RowStatus>, expected);
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    files.AddFolderLink("/e", "/d");
    for (const std::string& path : onDisk) files.AddFile(path);
    const rename::RenamePlan plan = rename::PlanRenames(files, files, Packed(listed), newExtension);
    std::vector<RowStatus> statuses;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      statuses.push_back(plan[i].status);
      QCOMPARE(plan[i].reason, rename::RefusalText(plan[i].status));
      QCOMPARE(rename::ProblemText(plan[i].status).empty(), plan[i].status == RowStatus::Rename);
    }
    QCOMPARE(statuses, expected);
  }

  // The window's run takes the rows in list order: of rows that clash the
  // first is renamed and each later one fails. A row that clashes under
  // neither rule gets the same status under both.
  void theWindowsRunLetsTheFirstOfAClashGoAhead_data() {
    QTest::addColumn<Paths>("onDisk");
    QTest::addColumn<Paths>("listed");
    QTest::addColumn<std::vector<RowStatus>>("expected");
    using S = std::vector<RowStatus>;

    QTest::newRow("twice/one spelling") << Paths{"/d/a.txt"} << Paths{"/d/a.txt", "/d//a.txt"}
                                        << S{RowStatus::Rename, RowStatus::ListedTwice};
    QTest::newRow("twice/the linked folder first")
        << Paths{"/d/a.txt", "/d/b.txt"} << Paths{"/e/a.txt", "/d/b.txt", "/d/a.txt", "/e/a.txt"}
        << S{RowStatus::Rename, RowStatus::Rename, RowStatus::ListedTwice, RowStatus::ListedTwice};
    QTest::newRow("twice/unchanged") << Paths{"/d/a.csv"} << Paths{"/d/a.csv", "/d/a.csv"}
                                     << S{RowStatus::Unchanged, RowStatus::Unchanged};
    QTest::newRow("twice/the first meets a taken name")
        << Paths{"/d/a.txt", "/d/a.csv"} << Paths{"/d/a.txt", "/d/a.txt"}
        << S{RowStatus::TargetExists, RowStatus::ListedTwice};
    // The first row renames the file, so its new name is then taken.
    QTest::newRow("twice/the renamed file takes a third's name")
        << Paths{"/d/a.txt", "/d/a.log"} << Paths{"/d/a.txt", "/d/a.txt", "/d/a.log"}
        << S{RowStatus::Rename, RowStatus::ListedTwice, RowStatus::SameNewName};
    QTest::newRow("same name/two rows to one")
        << Paths{"/d/a.txt", "/d/a.log"} << Paths{"/d/a.log", "/d/a.txt"}
        << S{RowStatus::Rename, RowStatus::SameNewName};
    QTest::newRow("same name/a missing first wants nothing")
        << Paths{"/d/a.log", "/d/a.dat"} << Paths{"/d/a.txt", "/d/a.log", "/d/a.dat"}
        << S{RowStatus::Missing, RowStatus::Rename, RowStatus::SameNewName};
    QTest::newRow("same name/already taken")
        << Paths{"/d/a.txt", "/d/a.log", "/d/a.csv"} << Paths{"/d/a.txt", "/d/a.log"}
        << S{RowStatus::TargetExists, RowStatus::SameNewName};
    // Enough new names for one listing of the folder instead of a look each.
    Paths many;
    S manyStatuses;
    for (int i = 0; i < 40; ++i) {
      many.push_back("/d/f" + std::to_string(i) + ".txt");
      manyStatuses.push_back(RowStatus::Rename);
    }
    Paths manyOnDisk = many;
    for (const char* path : {"/d/g.log", "/d/g.txt", "/d/f3.txt", "/d/h.txt", "/d/h.log"}) {
      many.push_back(path);
    }
    manyOnDisk.insert(manyOnDisk.end(),
                      {"/d/g.log", "/d/g.txt", "/d/h.txt", "/d/h.log", "/d/h.csv"});
    manyStatuses.insert(manyStatuses.end(),
                        {RowStatus::Rename, RowStatus::SameNewName, RowStatus::ListedTwice,
                         RowStatus::TargetExists, RowStatus::SameNewName});
    QTest::newRow("listed folder/clashes in list order") << manyOnDisk << many << manyStatuses;
  }

  void theWindowsRunLetsTheFirstOfAClashGoAhead() {
    QFETCH(Paths, onDisk);
    QFETCH(Paths, listed);
    QFETCH(std::vector<RowStatus>, expected);
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    files.AddFolderLink("/e", "/d");
    for (const std::string& path : onDisk) files.AddFile(path);
    const rename::RenamePlan plan = rename::PlanRenames(files, files, Packed(listed), "csv", {},
                                                        rename::ClashRule::FirstInListOrder);
    const rename::RenamePlan refusing = rename::PlanRenames(files, files, Packed(listed), "csv");
    std::vector<RowStatus> statuses;
    for (std::size_t i = 0; i < plan.size(); ++i) {
      statuses.push_back(plan[i].status);
      QCOMPARE(plan[i].reason, rename::RefusalText(plan[i].status));
      const auto clashes = [](RowStatus status) {
        return status == RowStatus::ListedTwice || status == RowStatus::SameNewName;
      };
      if (!clashes(plan[i].status) && !clashes(refusing[i].status)) {
        QCOMPARE(plan[i].status, refusing[i].status);
      }
    }
    QCOMPARE(statuses, expected);
    for (const auto& call : files.calls) QVERIFY(call.first != fakes::FakeFileSystem::Op::Rename);
  }

  // On the real disk: the same file spelt three ways is one file, and a
  // separate a.txt beside a.TXT is taken whatever the folder's size, and
  // whether its listing is held.
  void theRealDiskDecidesByIdentity() {
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const std::string root = QFile::encodeName(temp.path()).toStdString();
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("d")));
    const auto touch = [&](const std::string& name) {
      QFile file(QFile::decodeName((root + "/d/" + name).c_str()));
      QVERIFY(file.open(QIODevice::WriteOnly));
    };
    touch("a.txt");
    touch("b.TXT");
    touch("b.txt");
    QVERIFY(QDir::setCurrent(temp.path()));
    platform::posix::PosixFileSystem files;
    for (const int fillers : {0, 40, -1}) {
      // The last round as the batch reads the folder: held, from a walk.
      const auto listings =
          fillers < 0 ? rename::FolderListings::Held : rename::FolderListings::Read;
      if (fillers < 0) {
        files.HoldFolders(true);
        files.ListEntryNames("d", [](const std::string&) {});
      }
      Paths listed{"d/a.txt", "./d/a.txt", root + "/d/a.txt", "d/b.TXT"};
      for (int i = 0; i < fillers; ++i) {
        touch("f" + std::to_string(i) + ".log");
        listed.push_back(root + "/d/f" + std::to_string(i) + ".log");
      }
      const rename::RenamePlan plan = rename::PlanRenames(files, files, Packed(listed), "txt", {},
                                                          rename::ClashRule::RefuseAll, listings);
      QCOMPARE(plan[0].status, RowStatus::Unchanged);
      QCOMPARE(plan[1].status, RowStatus::Unchanged);
      QCOMPARE(plan[2].status, RowStatus::Unchanged);
      QCOMPARE(plan[3].status, RowStatus::TargetExists);
      for (int i = 0; i < fillers; ++i) QCOMPARE(plan[4 + i].status, RowStatus::Rename);

      const rename::RenamePlan renaming = rename::PlanRenames(
          files, files, Packed(listed), "csv", {}, rename::ClashRule::RefuseAll, listings);
      QCOMPARE(renaming[0].status, RowStatus::ListedTwice);
      QCOMPARE(renaming[1].status, RowStatus::ListedTwice);
      QCOMPARE(renaming[2].status, RowStatus::ListedTwice);
      QCOMPARE(renaming[3].status, RowStatus::Rename);
    }
  }

  // Many new names in one folder are checked against one listing of it: the
  // same answers, and no look at each name. Where the folder may ignore
  // letter case, a name the listing cannot fold is looked at by itself;
  // where it keeps case, the listing's exact bytes settle every name.
  void aFolderFullOfNewNamesIsListedOnce_data() {
    QTest::addColumn<bool>("caseKnown");
    QTest::addColumn<std::size_t>("expectedLooks");
    QTest::newRow("case-kept/no-look") << true << std::size_t{0};
    QTest::newRow("case-unknown/a-look-for-the-unspellable-name") << false << std::size_t{1};
  }
  void aFolderFullOfNewNamesIsListedOnce() {
    QFETCH(bool, caseKnown);
    QFETCH(std::size_t, expectedLooks);
    fakes::FakeFileSystem files;
    files.caseKnown = caseKnown;
    Paths listed;
    AddNumberedFiles(files, listed, "/d/", 100);
    files.AddFile("/d/f7.csv");
    files.AddFolder("/d/f8.csv");
    // Two rows after one new name that is also taken stay refused for the
    // first reason; a name the listing cannot give is looked at by itself.
    for (const std::string path : {"/d/g.txt", "/d/g.TXT", "/d/caf\xe9.txt", "/d/d\xe9.txt"}) {
      listed.push_back(path);
      files.AddFile(path);
    }
    files.AddFile("/d/g.csv");
    files.AddFile("/d/caf\xe9.csv");
    const Plan plan = Outcomes(rename::PlanRenames(files, files, Packed(listed), "csv"));
    for (std::size_t i = 0; i < 100; ++i) {
      const bool taken = i == 7 || i == 8;
      QCOMPARE(plan[i].status, taken ? RowStatus::TargetExists : RowStatus::Rename);
      QCOMPARE(plan[i].reason, taken ? kExists : std::string());
    }
    QCOMPARE(plan[100].reason, kSame);
    QCOMPARE(plan[101].reason, kSame);
    QCOMPARE(plan[102].reason, kExists);
    QCOMPARE(plan[103].status, RowStatus::Rename);
    std::size_t looks = 0;
    for (const auto& call : files.calls) {
      if (call.first == fakes::FakeFileSystem::Op::IsExistingFile) ++looks;
    }
    QCOMPARE(looks, expectedLooks);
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
    const rename::RenamePlan plan = rename::PlanRenames(files, files, Packed(listed), "csv");
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const bool taken = i == 3 || i == 5;
      QCOMPARE(plan[i].status, taken ? RowStatus::TargetExists : RowStatus::Rename);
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
    const rename::RenamePlan plan = rename::PlanRenames(files, files, Packed(listed), "csv");
    QCOMPARE(plan.size(), listed.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
      const bool taken = listed[i].ends_with("/f1.txt");
      QCOMPARE(std::string(plan[i].path), listed[i]);
      QCOMPARE(plan[i].status, taken ? RowStatus::TargetExists : RowStatus::Rename);
      QCOMPARE(plan[i].reason, taken ? rename::kTargetExists : std::string_view());
    }
  }

  // A folder's listing and a look at each name decide alike, on a disk that
  // keeps letter case and on one that ignores it: a few rows or forty, the
  // listing held or not.
  void theListingDecidesAsTheLooksDo_data() {
    QTest::addColumn<bool>("caseBlind");
    QTest::addColumn<Paths>("onDisk");
    QTest::addColumn<Paths>("listed");
    QTest::addColumn<std::string>("newExtension");
    QTest::addColumn<std::vector<RowStatus>>("expected");
    using S = std::vector<RowStatus>;
    // A and a with a diaeresis.
    const std::string upperA = "/d/\xc3\x84";
    const std::string lowerA = "/d/\xc3\xa4";

    QTest::newRow("case-keeping/a.TXT beside a.txt")
        << false << Paths{"/d/a.TXT", "/d/a.txt"} << Paths{"/d/a.TXT"} << std::string("txt")
        << S{RowStatus::TargetExists};
    QTest::newRow("case-keeping/case only") << false << Paths{"/d/a.TXT"} << Paths{"/d/a.TXT"}
                                            << std::string("txt") << S{RowStatus::Rename};
    QTest::newRow("case-keeping/another file spelt otherwise")
        << false << Paths{"/d/a.txt", "/d/A.CSV"} << Paths{"/d/a.txt"} << std::string("csv")
        << S{RowStatus::Rename};
    QTest::newRow("case-keeping/two entries fold as the new name")
        << false << Paths{"/d/a.TXT", "/d/a.Txt"} << Paths{"/d/a.TXT"} << std::string("txt")
        << S{RowStatus::Rename};
    QTest::newRow("case-keeping/beyond ASCII")
        << false << Paths{upperA + ".txt", lowerA + ".csv"} << Paths{upperA + ".txt"}
        << std::string("csv") << S{RowStatus::Rename};
    QTest::newRow("case-blind/case only") << true << Paths{"/d/photo.JPG"} << Paths{"/d/photo.JPG"}
                                          << std::string("jpg") << S{RowStatus::Rename};
    QTest::newRow("case-blind/another file spelt otherwise")
        << true << Paths{"/d/other.TXT", "/d/OTHER.JPG"} << Paths{"/d/other.TXT"}
        << std::string("jpg") << S{RowStatus::TargetExists};
    QTest::newRow("case-blind/listed by another spelling")
        << true << Paths{"/d/Photo.TXT"} << Paths{"/d/photo.TXT"} << std::string("txt")
        << S{RowStatus::Rename};
    QTest::newRow("case-blind/listed by another spelling, name taken")
        << true << Paths{"/d/Photo.TXT", "/d/PHOTO.CSV"} << Paths{"/d/photo.TXT"}
        << std::string("csv") << S{RowStatus::TargetExists};
  }

  void theListingDecidesAsTheLooksDo() {
    QFETCH(bool, caseBlind);
    QFETCH(Paths, onDisk);
    QFETCH(Paths, listed);
    QFETCH(std::string, newExtension);
    QFETCH(std::vector<RowStatus>, expected);
    for (const std::size_t rows : {listed.size(), std::size_t{40}}) {
      for (const bool held : {false, true}) {
        fakes::FakeFileSystem files;
        files.caseInsensitive = caseBlind;
        for (const std::string& path : onDisk) files.AddFile(path);
        Paths all = listed;
        for (std::size_t i = 0; all.size() < rows; ++i) {
          all.push_back("/d/f" + std::to_string(i) + ".dat");
          files.AddFile(all.back());
        }
        const rename::RenamePlan plan = rename::PlanRenames(
            files, files, Packed(all), newExtension, {}, rename::ClashRule::RefuseAll,
            held ? rename::FolderListings::Held : rename::FolderListings::Read);
        std::vector<RowStatus> statuses;
        for (std::size_t i = 0; i < plan.size(); ++i) statuses.push_back(plan[i].status);
        std::vector<RowStatus> wanted = expected;
        wanted.resize(rows, RowStatus::Rename);
        if (statuses != wanted) {
          QFAIL(
              qPrintable(QStringLiteral("%1 rows, %2").arg(rows).arg(held ? "held" : "not held")));
        }
      }
    }
  }

  // Where the walk holds a folder's listing, the plan reads its names from
  // that alone, however few: a dry run on a share costs no round trip per
  // file. A change of letter case needs no look either.
  void aHeldListingSparesTheLooks() {
    fakes::FakeFileSystem files;
    files.caseInsensitive = true;
    files.AddFile("/d/a.txt");
    files.AddFile("/d/b.JPG");
    files.AddFile("/d/k.CSV");
    files.AddFile("/e/x.txt");
    const rename::RenamePlan plan = rename::PlanRenames(
        files, files, Packed({"/d/a.txt", "/d/b.JPG", "/d/c.txt", "/d/k.CSV", "/e/x.txt"}), "csv",
        {}, rename::ClashRule::RefuseAll, rename::FolderListings::Held);
    QCOMPARE(plan[0].status, RowStatus::Rename);
    QCOMPARE(plan[1].status, RowStatus::Rename);
    QCOMPARE(plan[2].status, RowStatus::Missing);
    QCOMPARE(plan[3].status, RowStatus::Rename);
    QCOMPARE(plan[4].status, RowStatus::Rename);
    for (const auto& call : files.calls) {
      QVERIFY(call.first != fakes::FakeFileSystem::Op::IsExistingFile);
      QVERIFY(call.first != fakes::FakeFileSystem::Op::Identify || call.second == "/d/c.txt");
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
    const Plan plan = Outcomes(
        rename::PlanRenames(files, files, Packed({"/d/photo.JPG", "/d/other.TXT"}), "jpg"));
    QCOMPARE(plan, (Plan{{RowStatus::Rename, "/d/photo.jpg", ""},
                         {RowStatus::TargetExists, "/d/other.jpg", kExists}}));
  }

  // Each row's own new extension, by the same naming rule and the same
  // checks; a row given none keeps its name, whatever others would take.
  void eachRowCanHaveItsOwnExtension() {
    fakes::FakeFileSystem files;
    for (const char* path : {"/d/photo.txt", "/d/song", "/d/a.bin", "/d/a.pdf", "/d/b.html",
                             "/d/b.dat", "/d/kept.txt", "/d/c.txt", "/d/c.zip"}) {
      files.AddFile(path);
    }
    const std::vector<std::optional<std::string_view>> extensions{
        "jpg", "mp3", "pdf", std::nullopt, "gif", "gif", std::nullopt, "zip", std::nullopt};
    const Plan plan = Outcomes(
        rename::PlanRenames(files, files,
                            Packed({"/d/photo.txt", "/d/song", "/d/a.bin", "/d/a.pdf", "/d/b.html",
                                    "/d/b.dat", "/d/kept.txt", "/d/c.txt", "/d/c.zip"}),
                            [&](std::size_t row) { return extensions[row]; }));
    QCOMPARE(plan, (Plan{{RowStatus::Rename, "/d/photo.jpg", ""},
                         {RowStatus::Rename, "/d/song.mp3", ""},
                         {RowStatus::TargetExists, "/d/a.pdf", kExists},
                         {RowStatus::Unchanged, "/d/a.pdf", ""},
                         {RowStatus::SameNewName, "/d/b.gif", kSame},
                         {RowStatus::SameNewName, "/d/b.gif", kSame},
                         {RowStatus::Unchanged, "/d/kept.txt", ""},
                         {RowStatus::TargetExists, "/d/c.zip", kExists},
                         {RowStatus::Unchanged, "/d/c.zip", ""}}));
  }
};

QTEST_GUILESS_MAIN(TestRenamePlan)
#include "test_rename_plan.moc"
