#include <QTest>

#include "fakes/fake_journal_store.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "journal/journal_writer.h"
#include "rename/rename_run.h"
#include "rename/rename_session.h"

using namespace tessaline;
using journal::JournalEntry;
using Clock = journal::JournalWriter::Clock;
using Op = fakes::FakeFileSystem::Op;

Q_DECLARE_METATYPE(tessaline::journal::JournalEntry)

namespace {

// The fake file system, checking at each rename that the journal already
// held a record of it.
class CheckedFiles : public fakes::FakeFileSystem {
 public:
  explicit CheckedFiles(fakes::FakeJournalStore& store) : m_store(store) {}
  std::vector<bool> recordedFirst;
  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override {
    bool recorded = false;
    if (m_store.files.size() == 1) {
      const journal::Journal held = journal::ReadJournal(m_store.files.begin()->second);
      for (const JournalEntry& entry : held.entries) {
        recorded = recorded || (entry.oldPath == from && entry.newPath == to);
      }
    }
    recordedFirst.push_back(recorded);
    FakeFileSystem::Rename(from, to, notice);
  }

 private:
  fakes::FakeJournalStore& m_store;
};

// The window's run over fakes, its journal kept in a fake store.
struct Fixture {
  fakes::FakeServices fake;
  fakes::FakeJournalStore& store = fake.journals;
  CheckedFiles plain{store};
  std::vector<std::string> told;
  std::size_t renamesBeforeTold = 0;
  platform::Services services = fakes::With(fake.services, plain, plain, fake.list);
  rename::RenameRun run{services, true, [this](const std::string& message) {
                          told.push_back(message);
                          renamesBeforeTold = plain.recordedFirst.size();
                        }};

  explicit Fixture(const std::vector<std::string>& rows) {
    for (const std::string& row : rows) {
      plain.AddFile(row);
      fake.list.AddRow(row);
    }
    fake.newExtension.text = "csv";
  }

  void Run() { run.Start(); }

  journal::Journal Only() const {
    if (store.files.size() != 1) return {};
    return journal::ReadJournal(store.files.begin()->second);
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    return texts;
  }

  std::size_t Calls(Op op) const {
    return static_cast<std::size_t>(
        std::count_if(plain.calls.begin(), plain.calls.end(),
                      [&](const auto& call) { return call.first == op; }));
  }
};

std::vector<std::string> Rows(std::size_t count, const std::string& folder = "/d") {
  std::vector<std::string> rows;
  for (std::size_t i = 1; i <= count; ++i)
    rows.push_back(folder + "/f" + std::to_string(i) + ".txt");
  return rows;
}

std::string Named(std::size_t number) {
  return "run-" +
         QByteArray::number(static_cast<qulonglong>(number)).rightJustified(10, '0').toStdString();
}

}  // namespace

class TestRunJournal : public QObject {
  Q_OBJECT

 private slots:
  void eachRenameIsRecordedBeforeItIsMade() {
    Fixture f({"/d/a.txt", "/d/b.txt", "/d/c.csv", "/d/e.txt"});
    f.plain.AddFile("/d/b.csv");  // b cannot be renamed
    const auto recorded = [&](const std::string& path) {
      return journal::RecordedFile{1, f.plain.InodeOf(path), platform::FileKind::File, {}};
    };
    std::vector<JournalEntry> expected(3);
    expected[0].file = recorded("/d/a.txt");
    expected[0].oldPath = "/d/a.txt";
    expected[0].newPath = "/d/a.csv";
    expected[1].file = recorded("/d/b.txt");
    expected[1].oldPath = "/d/b.txt";
    expected[1].newPath = "/d/b.csv";
    expected[1].failed = true;
    expected[1].reason = "File exists";
    expected[2].file = recorded("/d/e.txt");
    expected[2].oldPath = "/d/e.txt";
    expected[2].newPath = "/d/e.csv";
    f.Run();

    QCOMPARE(f.plain.recordedFirst, (std::vector<bool>{true, true, true}));
    const journal::Journal journal = f.Only();
    QVERIFY(journal.finished);
    QVERIFY(!journal.undone);
    QVERIFY(journal.entries == expected);
    QCOMPARE(journal.run.origin, journal::RunOrigin::Window);
    QCOMPARE(journal.run.bornBefore, f.plain.clock);
    QCOMPARE(journal.validLength, f.store.files.begin()->second.size());
    QCOMPARE(f.store.files.begin()->first, std::string("run-0000000001"));
    // The renames ahead in one write; the report of the failure held the
    // run up, so the rest was recorded afresh in another; the failure was
    // told with that one and the end in a third. The disk only at the end.
    QCOMPARE(f.store.writes, std::size_t{3});
    QCOMPARE(f.store.syncs, std::size_t{1});
    // The run itself is as it always was.
    QCOMPARE(
        f.Messages(),
        (std::vector<std::string>{
            fakes::FakeServices::Report("File exists", std::string(rename::kRenameLocation), 124),
            "Done."}));
    QVERIFY(f.told.empty());
  }

  // A long run writes its records a group at a time, never one per rename,
  // each group before any of its renames.
  void recordsAreWrittenAheadInGroups() {
    Fixture f(Rows(600));
    f.Run();
    QCOMPARE(f.plain.recordedFirst, std::vector<bool>(600, true));
    QCOMPARE(f.Only().entries.size(), std::size_t{600});
    // Three groups and the end.
    QCOMPARE(f.store.writes, std::size_t{4});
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

  // The rows ahead are recorded as they stand when the run reaches them;
  // a row that differs by its turn (another extension typed, a row dragged
  // elsewhere) is recorded by itself, and what was recorded ahead of it
  // and never made is withdrawn: the journal holds exactly what was done.
  void rowsThatChangeDuringTheRunAreRecordedAsMade_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("changed/extension-typed-at-row-3") << 0;
    QTest::newRow("changed/rows-4-and-5-swapped-at-row-3") << 1;
  }
  void rowsThatChangeDuringTheRunAreRecordedAsMade() {
    QFETCH(int, change);
    Fixture f(Rows(5));
    f.fake.eventLoop.onYield = [&](std::size_t row) {
      if (row != 3) return;
      if (change == 0) f.fake.newExtension.text = "md";
      if (change == 1) std::swap(f.fake.list.rows[3], f.fake.list.rows[4]);
    };
    f.Run();
    QCOMPARE(f.plain.recordedFirst, std::vector<bool>(5, true));
    const journal::Journal journal = f.Only();
    QCOMPARE(journal.state, journal::Journal::State::Sound);
    QCOMPARE(journal.entries.size(), std::size_t{5});
    for (const JournalEntry& entry : journal.entries) {
      QVERIFY2(f.plain.IsFile(entry.newPath), entry.newPath.c_str());
      QVERIFY(!f.plain.Exists(entry.oldPath));
    }
    if (change == 0) QCOMPARE(journal.entries[2].newPath, std::string("/d/f3.md"));
    if (change == 1) QCOMPARE(journal.entries[3].oldPath, std::string("/d/f5.txt"));
  }

  // What identifies each file comes from a listing of its folder made by
  // the run itself when many of its rows lie there, from a look at the file
  // elsewhere; a report holds the run up, so the folder is listed afresh.
  void identitiesComeFromTheRunsOwnListings_data() {
    QTest::addColumn<std::size_t>("rows");
    QTest::addColumn<bool>("failure");
    QTest::addColumn<std::size_t>("listings");
    QTest::addColumn<std::size_t>("looks");
    QTest::newRow("many/one-listing")
        << std::size_t{40} << false << std::size_t{1} << std::size_t{0};
    QTest::newRow("many/listed-again-after-a-report")
        << std::size_t{40} << true << std::size_t{2} << std::size_t{0};
    QTest::newRow("few/a-look-each") << std::size_t{3} << false << std::size_t{0} << std::size_t{3};
  }
  void identitiesComeFromTheRunsOwnListings() {
    QFETCH(std::size_t, rows);
    QFETCH(bool, failure);
    QFETCH(std::size_t, listings);
    QFETCH(std::size_t, looks);
    Fixture f(Rows(rows));
    if (failure) f.plain.AddFile("/d/f10.csv");
    f.plain.calls.clear();
    f.Run();
    QCOMPARE(f.Calls(Op::ListEntryNames), listings);
    QCOMPARE(f.Calls(Op::Look), looks);
    const journal::Journal journal = f.Only();
    QCOMPARE(journal.entries.size(), rows);
    for (const JournalEntry& entry : journal.entries) {
      QCOMPARE(entry.file.inode, f.plain.InodeOf(entry.failed ? entry.oldPath : entry.newPath));
      QCOMPARE(entry.file.kind, platform::FileKind::File);
    }
  }

  // Where the file system keeps no birth time, the file's handle (with its
  // generation) is recorded; where it does, the run's birth bound suffices.
  void handlesWhereNoBirthTimeTells_data() {
    QTest::addColumn<platform::DeviceFacts>("facts");
    QTest::addColumn<bool>("handle");
    using platform::BirthClock;
    QTest::newRow("births/no-handle-needed")
        << platform::DeviceFacts{BirthClock::Stamped, true} << false;
    QTest::newRow("no-births/handle-recorded")
        << platform::DeviceFacts{BirthClock::None, true} << true;
    QTest::newRow("neither/nothing-to-record")
        << platform::DeviceFacts{BirthClock::None, false} << false;
  }
  void handlesWhereNoBirthTimeTells() {
    QFETCH(platform::DeviceFacts, facts);
    QFETCH(bool, handle);
    Fixture f(Rows(20));
    f.plain.deviceFacts = facts;
    f.Run();
    for (const JournalEntry& entry : f.Only().entries) {
      QCOMPARE(entry.file.handle.empty(), !handle);
      if (handle) QCOMPARE(entry.file.handle, f.plain.Handle(entry.newPath));
    }
  }

  // Paths are recorded from the root through the real folders, as undo
  // accepts them; a folder whose real place cannot be told stops the
  // record, said once, and the run goes on.
  void pathsAreRecordedThroughTheRealFolders() {
    Fixture f({"/w/real/sub/b.txt", "/w/real/d/a.txt", "/w/e/c.txt"});
    f.plain.AddFolderLink("/w/link", "/w/real/sub");
    f.fake.list.rows = {"/w/link/../d/a.txt", "/w/real/sub/./b.txt", "/w/e/c.txt"};
    f.Run();
    const journal::Journal journal = f.Only();
    QCOMPARE(journal.entries.size(), std::size_t{3});
    QCOMPARE(journal.entries[0].oldPath, std::string("/w/real/d/a.txt"));
    QCOMPARE(journal.entries[0].newPath, std::string("/w/real/d/a.csv"));
    QCOMPARE(journal.entries[1].oldPath, std::string("/w/real/sub/b.txt"));
    QCOMPARE(journal.entries[2].oldPath, std::string("/w/e/c.txt"));
    QVERIFY(f.plain.IsFile("/w/real/d/a.csv"));

    Fixture g({"/w/d/a.txt", "/w/d/b.txt"});
    g.fake.list.rows = {"/w/./d/a.txt", "/w/./d/b.txt"};
    g.plain.FailOn(Op::RealLocation, "/w/./d", platform::Failure(platform::kErrOther, "no"));
    g.Run();
    QVERIFY(g.plain.IsFile("/w/d/a.csv") && g.plain.IsFile("/w/d/b.csv"));
    QCOMPARE(g.told.size(), std::size_t{1});
    QVERIFY(g.store.files.empty());
  }

  // A rename through a temporary name: the name is in the journal before
  // the file takes it.
  void temporaryNameIsRecordedBeforeTheFileTakesIt() {
    struct TemporaryStep : fakes::FakeFileSystem {
      fakes::FakeJournalStore* store = nullptr;
      bool recorded = false;
      void Rename(const std::string& from, const std::string& to,
                  const platform::TemporaryNameNotice& notice) override {
        notice(from + ".tessaline-case-1");
        const journal::Journal held = journal::ReadJournal(store->files.begin()->second);
        recorded = held.entries.size() == 1 &&
                   held.entries.back().temporaryPath == "/d/photo.JPG.tessaline-case-1";
        FakeFileSystem::Rename(from, to, {});
      }
    } files;
    files.AddFile("/d/photo.JPG");
    fakes::FakeJournalStore store;
    files.store = &store;
    {
      rename::RenameSession session({files, files, &store}, journal::RunOrigin::CommandLine);
      session.Rename("/d/photo.JPG", "/d/photo.jpg");
    }
    QVERIFY(files.recorded);
    const journal::Journal journal = journal::ReadJournal(store.files.begin()->second);
    QCOMPARE(journal.entries.size(), std::size_t{1});
    QVERIFY(!journal.entries.front().failed);
    QCOMPARE(journal.run.origin, journal::RunOrigin::CommandLine);
    QVERIFY(journal.finished);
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
    journal::AppendRun(bytes, {});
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

  // Five renames 0.3 s apart, all recorded in one write at the first. More
  // than a second after that write (at the fifth) the journal goes to the
  // disk, and again at the end.
  void syncsAtLeastOnceASecondNotPerRename() {
    Fixture f(Rows(5));
    Clock::time_point now{};
    journal::JournalWriter writer(
        f.store, {}, [](const std::string&) {}, [&] { return now; });
    for (std::size_t i = 0; i < 5; ++i)
      writer.Add({1, i, platform::FileKind::File, {}}, "/d/a", "/d/b");
    writer.WriteAhead();
    for (int i = 0; i < 5; ++i) {
      now += std::chrono::milliseconds(300);
      writer.Made();
    }
    QCOMPARE(f.store.syncs, std::size_t{1});
    writer.Finish();
    QCOMPARE(f.store.syncs, std::size_t{2});
    QCOMPARE(f.store.writes, std::size_t{2});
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
    QTest::newRow("during/disk-full-at-second-group") << 3 << true << full;
  }
  void unwritableJournalLeavesTheRunAsItIs() {
    QFETCH(int, where);
    QFETCH(bool, keptAny);
    QFETCH(std::string, description);
    const std::vector<std::string> rows = Rows(300);
    Fixture f(rows);
    const platform::Failure denied(platform::kErrPermissionDenied, "Read-only file system");
    if (where == 0) f.store.createFailure = denied;
    if (where == 1) f.store.listFailure = denied;
    if (where == 2) f.store.failWritesFrom = 1;
    if (where == 3) f.store.failWritesFrom = 2;
    f.Run();

    for (const std::string& row : rows) {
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
      QCOMPARE(journal.entries.size(), rename::RenameRun::kRowsAhead);
      QVERIFY(!journal.finished);
    } else {
      QVERIFY(told.find("cannot be undone afterwards") != std::string::npos);
      QCOMPARE(f.renamesBeforeTold, std::size_t{0});
      QVERIFY(f.store.files.empty());
    }
  }
};

QTEST_GUILESS_MAIN(TestRunJournal)
#include "test_run_journal.moc"
