#include <QTest>

#include "fakes/fake_journal_store.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "journal/journaling_file_system.h"
#include "rename/rename_run.h"

using namespace tessaline;
using journal::JournalEntry;
using Clock = journal::JournalingFileSystem::Clock;

Q_DECLARE_METATYPE(tessaline::journal::JournalEntry)

namespace {

// The fake file system, checking at each rename what the journal held at
// that moment.
class CheckedFiles : public fakes::FakeFileSystem {
 public:
  explicit CheckedFiles(fakes::FakeJournalStore& store) : m_store(store) {}
  std::vector<bool> recordedFirst;
  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override {
    bool recorded = false;
    if (m_store.files.size() == 1) {
      const journal::Journal held = journal::ReadJournal(m_store.files.begin()->second);
      recorded = !held.entries.empty() && held.entries.back().oldPath == from &&
                 held.entries.back().newPath == to && held.entries.back().uncertain;
    }
    recordedFirst.push_back(recorded);
    FakeFileSystem::Rename(from, to, notice);
  }

 private:
  fakes::FakeJournalStore& m_store;
};

struct Fixture {
  fakes::FakeServices fake;
  fakes::FakeJournalStore store;
  CheckedFiles plain{store};
  std::vector<std::string> told;
  std::size_t renamesBeforeTold = 0;
  Clock::time_point now{};
  journal::JournalingFileSystem files{plain, store,
                                      [this](const std::string& message) {
                                        told.push_back(message);
                                        renamesBeforeTold = plain.recordedFirst.size();
                                      },
                                      [this] { return now; }};
  platform::Services services = fakes::With(fake.services, plain, files, fake.list);
  rename::RenameRun run{services};

  explicit Fixture(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      plain.AddFile(row);
      fake.list.AddRow(row);
    }
    fake.newExtension.text = "csv";
  }

  void Run() {
    files.BeginRun();
    run.Start();
    files.EndRun();
  }

  journal::Journal Only() const {
    if (store.files.size() != 1) return {};
    return journal::ReadJournal(store.files.begin()->second);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    return texts;
  }
};

std::vector<std::string> Rows(std::size_t count) {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= count; ++i) rows.push_back("/d/f" + std::to_string(i) + ".txt");
  return rows;
}

JournalEntry Entry(platform::FileIdentity file, std::string from, std::string to,
                   bool failed = false) {
  return {file, std::move(from), std::move(to), {}, failed, false};
}

std::string Named(std::size_t number) {
  return "run-" +
         QByteArray::number(static_cast<qulonglong>(number)).rightJustified(10, '0').toStdString();
}

constexpr platform::FileIdentity kAny{1, 1};

}  // namespace

class TestJournalingFileSystem : public QObject {
  Q_OBJECT

 private slots:
  void eachRenameIsRecordedBeforeItIsMade() {
    Fixture f({"/d/a.txt", "/d/b.txt", "/d/c.csv", "/d/e.txt"});
    f.plain.AddFile("/d/b.csv");  // b cannot be renamed
    const auto id = [&](const std::string& path) { return f.plain.Identify(path); };
    const std::vector<JournalEntry> expected{Entry(id("/d/a.txt"), "/d/a.txt", "/d/a.csv"),
                                             Entry(id("/d/b.txt"), "/d/b.txt", "/d/b.csv", true),
                                             Entry(id("/d/e.txt"), "/d/e.txt", "/d/e.csv")};
    f.Run();

    QCOMPARE(f.plain.recordedFirst, (std::vector<bool>{true, true, true}));
    const journal::Journal journal = f.Only();
    QVERIFY(journal.finished);
    QVERIFY(!journal.undone);
    QVERIFY(journal.entries == expected);
    QCOMPARE(journal.validLength, f.store.files.begin()->second.size());
    QCOMPARE(f.store.files.begin()->first, std::string("run-0000000001"));
    // One write per rename, one for the failure at once and one for the
    // end; the disk only at the end.
    QCOMPARE(f.store.writes, std::size_t{5});
    QCOMPARE(f.store.syncs, std::size_t{1});
    // The run itself is as it always was.
    QCOMPARE(
        f.Messages(),
        (std::vector<std::string>{
            fakes::FakeServices::Report("File exists", std::string(rename::kRenameLocation), 124),
            "Done."}));
    QVERIFY(f.told.empty());
  }

  void noRenameNoJournal() {
    Fixture f({"/d/a.csv", "/d/b.csv"});
    f.Run();
    QVERIFY(f.store.files.empty());
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
  }

  // Runs whose every rename fails, or whose rows are gone, leave nothing
  // behind to push a real run out of the journals kept.
  void failedRunsLeaveNoJournal() {
    Fixture f({"/d/a.txt", "/d/b.txt"});
    f.plain.AddFile("/d/a.csv");
    f.plain.Remove("/d/b.txt");
    f.Run();
    QVERIFY(f.store.files.empty());
    QCOMPARE(f.Messages().size(), std::size_t{3});
  }

  // A rename through a temporary name: the name is in the journal before
  // the file takes it.
  void temporaryNameIsRecordedBeforeTheFileTakesIt() {
    struct TemporaryStep : fakes::FakeFileSystem {
      fakes::FakeJournalStore* store = nullptr;
      platform::FileIdentity Identify(const std::string&) override { return kAny; }
      bool recorded = false;
      void Rename(const std::string& from, const std::string& to,
                  const platform::TemporaryNameNotice& notice) override {
        notice(from + ".tessaline-case-1");
        const journal::Journal held = journal::ReadJournal(store->files.begin()->second);
        recorded = held.entries.size() == 1 &&
                   held.entries.back().temporaryPath == "/d/photo.JPG.tessaline-case-1";
        static_cast<void>(to);
      }
    } files;
    fakes::FakeJournalStore store;
    files.store = &store;
    journal::JournalingFileSystem journaling(files, store, [](const std::string&) {});
    journaling.BeginRun();
    journaling.Rename("/d/photo.JPG", "/d/photo.jpg", {});
    journaling.EndRun();
    QVERIFY(files.recorded);
    const journal::Journal journal = journal::ReadJournal(store.files.begin()->second);
    QCOMPARE(journal.entries.size(), std::size_t{1});
    QVERIFY(!journal.entries.front().failed);
    QVERIFY(journal.finished);
  }

  // Relative names are recorded from the run's working folder, the
  // temporary name of a change of case too; names from the root stay.
  void relativeNamesAreRecordedFromTheWorkingFolder_data() {
    QTest::addColumn<std::string>("workingFolder");
    QTest::addColumn<std::string>("from");
    QTest::addColumn<JournalEntry>("recorded");
    const JournalEntry fromRoot{kAny,  "/w/d/a.txt", "/w/d/a.csv", "/w/d/a.txt.tessaline-case-1",
                                false, false};
    QTest::newRow("relative/plain folder")
        << std::string("/w") << std::string("d/a.txt") << fromRoot;
    QTest::newRow("relative/folder ending in a slash")
        << std::string("/w/") << std::string("d/a.txt") << fromRoot;
    QTest::newRow("absolute/kept")
        << std::string("/elsewhere") << std::string("/w/d/a.txt") << fromRoot;
    QTest::newRow("no folder/kept as given")
        << std::string() << std::string("d/a.txt")
        << JournalEntry{kAny, "d/a.txt", "d/a.csv", "d/a.txt.tessaline-case-1", false, false};
  }
  void relativeNamesAreRecordedFromTheWorkingFolder() {
    QFETCH(std::string, workingFolder);
    QFETCH(std::string, from);
    QFETCH(JournalEntry, recorded);
    struct ThroughTemporary : fakes::FakeFileSystem {
      platform::FileIdentity Identify(const std::string&) override { return kAny; }
      void Rename(const std::string& from, const std::string&,
                  const platform::TemporaryNameNotice& notice) override {
        notice(from + ".tessaline-case-1");
      }
    } files;
    fakes::FakeJournalStore store;
    journal::JournalingFileSystem journaling(files, store, [](const std::string&) {});
    journaling.BeginRun(workingFolder);
    journaling.Rename(from, from.substr(0, from.size() - 3) + "csv", {});
    journaling.EndRun();
    const journal::Journal journal = journal::ReadJournal(store.files.begin()->second);
    QCOMPARE(journal.entries.size(), std::size_t{1});
    QVERIFY(journal.entries.front() == recorded);
  }

  void renamesOutsideARunPassThrough() {
    Fixture f({"/d/a.txt"});
    f.files.Rename("/d/a.txt", "/d/a.csv", {});
    QVERIFY(f.plain.IsFile("/d/a.csv"));
    QVERIFY(f.store.files.empty());
  }

  // The newest ten always stay; older ones while they are young, up to a
  // hundred in all. Only names a run gives count as journals.
  void prunesByAgeAndCount_data() {
    QTest::addColumn<std::size_t>("journals");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<bool>("undone");
    QTest::addColumn<std::size_t>("removed");  // the oldest ones
    QTest::addColumn<bool>("told");
    QTest::newRow("young/all-kept") << std::size_t{12} << 1 << false << std::size_t{0} << false;
    QTest::newRow("old/beyond-the-newest-ten")
        << std::size_t{12} << 31 << false << std::size_t{3} << true;
    QTest::newRow("old/undone-go-quietly")
        << std::size_t{12} << 31 << true << std::size_t{3} << false;
    QTest::newRow("young/at-most-a-hundred")
        << std::size_t{105} << 1 << true << std::size_t{6} << false;
  }
  void prunesByAgeAndCount() {
    QFETCH(std::size_t, journals);
    QFETCH(int, ageDays);
    QFETCH(bool, undone);
    QFETCH(std::size_t, removed);
    QFETCH(bool, told);
    Fixture f({"/d/a.txt"});
    std::string bytes(journal::kJournalHeader);
    if (undone) {
      journal::AppendMark(bytes, journal::RecordKind::End);
      journal::AppendMark(bytes, journal::RecordKind::Undone);
    }
    for (std::size_t i = 1; i <= journals; ++i) {
      f.store.files[Named(i)] = bytes;
      f.store.modified[Named(i)] =
          std::chrono::system_clock::now() - std::chrono::hours(24 * ageDays);
    }
    f.store.files["notes.txt"] = "someone's";
    f.store.files["run-18446744073709551615"] = "a stray name";
    f.store.files["run--5"] = "another";
    f.Run();
    for (std::size_t i = 1; i <= journals; ++i) {
      QCOMPARE(f.store.files.count(Named(i)), std::size_t{i > removed ? 1u : 0u});
    }
    QVERIFY(f.store.files.count("notes.txt") && f.store.files.count("run-18446744073709551615"));
    QVERIFY(journal::ReadJournal(f.store.files.at(Named(journals + 1))).finished);
    QCOMPARE(f.told.size(), std::size_t{told ? 1u : 0u});
    if (told) QVERIFY(f.told.front().find("3 older runs") != std::string::npos);
  }

  // Five rows, each taking 0.3 s: renames at 0.3 to 1.5 s, the journal opened
  // at the first. More than a second has passed at the fifth (1.5 s), and at
  // the end.
  void syncsAtLeastOnceASecondNotPerRename() {
    Fixture f(Rows(5));
    f.fake.eventLoop.onYield = [&](std::size_t) { f.now += std::chrono::milliseconds(300); };
    f.Run();
    QCOMPARE(f.store.syncs, std::size_t{2});
    QCOMPARE(f.Only().entries.size(), std::size_t{5});
  }

  void unwritableJournalLeavesTheRunAsItIs_data() {
    QTest::addColumn<int>("where");
    QTest::addColumn<bool>("keptAny");
    QTest::addColumn<std::string>("description");
    const std::string readOnly = "Read-only file system";
    const std::string full = "No space left on device";
    QTest::newRow("before-first/read-only-folder") << 0 << false << readOnly;
    QTest::newRow("before-first/unreadable-folder") << 1 << false << readOnly;
    QTest::newRow("before-first/disk-full-at-first-write") << 2 << false << full;
    QTest::newRow("during/disk-full-at-third-write") << 3 << true << full;
    QTest::newRow("during/sync-fails") << 4 << true << readOnly;
  }
  void unwritableJournalLeavesTheRunAsItIs() {
    QFETCH(int, where);
    QFETCH(bool, keptAny);
    QFETCH(std::string, description);
    Fixture f(Rows(4));
    const platform::Failure denied(platform::kErrPermissionDenied, "Read-only file system");
    if (where == 0) f.store.createFailure = denied;
    if (where == 1) f.store.listFailure = denied;
    if (where == 2) f.store.failWritesFrom = 1;
    if (where == 3) f.store.failWritesFrom = 3;
    if (where == 4) {
      f.store.syncFailure = denied;
      f.fake.eventLoop.onYield = [&](std::size_t) { f.now += std::chrono::seconds(2); };
    }
    f.Run();

    for (const std::string& row : Rows(4)) {
      QVERIFY(!f.plain.Exists(row));
      QVERIFY(f.plain.IsFile(row.substr(0, row.size() - 3) + "csv"));
    }
    QCOMPARE(f.Messages(), std::vector<std::string>{"Done."});
    QCOMPARE(f.told.size(), std::size_t{1});
    const std::string& told = f.told.front();
    QVERIFY(told.find(f.store.Location()) != std::string::npos);
    QVERIFY(told.find("(" + description + ")") != std::string::npos);
    if (keptAny) {
      QVERIFY(told.find("Undo Last Run will put back only the files renamed before") !=
              std::string::npos);
      const journal::Journal journal = f.Only();
      QVERIFY(!journal.entries.empty());
      QVERIFY(journal.entries.size() < 4);
      QVERIFY(!journal.finished);
    } else {
      QVERIFY(told.find("cannot be undone afterwards") != std::string::npos);
      QCOMPARE(f.renamesBeforeTold, std::size_t{0});
      QVERIFY(f.store.files.empty());
    }
  }
};

QTEST_GUILESS_MAIN(TestJournalingFileSystem)
#include "test_journaling_file_system.moc"
