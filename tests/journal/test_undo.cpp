/*
 * Checks that undoing the last rename run puts files back only when the disk still shows the run's
 * own files, on the real POSIX file system and on fake disks and journal stores. Most tests do a
 * rename run through Runner or hand-write a journal from testsupport records. They then call Undo,
 * which drives the console command and splits what it printed, and compare the exit status, the
 * messages, the files left on disk and whether the journal got its undone mark. Each test starts
 * with an empty temporary folder, because init clears it first, and the real-disk tests keep their
 * journals in a state folder inside it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "console/undo_command.h"
#include "fakes/fake_journal_store.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"
#include "rename/rename_session.h"
#include "rename/undo.h"
#include "rename/undo_last_run.h"
#include "support/journal_records.h"
#include "support/test_files.h"

using namespace tessaline;
using journal::RecordKind;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {

// The window's rename run over any file system and journal store, its
// dialogs and controls faked.
struct Runner {
  // Declaration order is construction order: fake must exist before services, which takes
  // references into it, and services before run, which is built from services.
  fakes::FakeServices fake;
  // Each message the run reports through its callback, in order; empty after a run means nothing
  // went wrong.
  std::vector<std::string> told;
  platform::FileSystem& looks;
  // The disk fills two slots here, so one object serves as both the file system and the renamer
  // the run works through.
  platform::Services services;
  // The lambda captures this, so told must live as long as run does; both are members of the same
  // Runner.
  rename::RenameRun run;

  // A template, so that both the POSIX file system and the fake disks can be passed without a
  // common base type beyond the two interfaces they fill.
  template <class Disk>
  Runner(Disk& disk, platform::JournalStore& store)
      : looks(disk),
        services{fake.settings,
                 disk,
                 disk,
                 store,
                 fake.dialogs,
                 fake.shell,
                 fake.eventLoop,
                 fake.errorReport,
                 fake.list,
                 fake.progressBar,
                 fake.newExtension,
                 fake.pointer,
                 "/opt/tessaline",
                 "Tessaline"},
        run(services, true, [this](const std::string& message) { told.push_back(message); }) {}

  // The rows stand in for the window's list and the extension for the new-extension box; Start
  // then renames every row synchronously before returning.
  void Run(const std::vector<std::string>& rows, const std::string& extension) {
    fake.list.rows = rows;
    fake.newExtension.text = extension;
    run.Start();
  }
};

// What one console undo printed, with the heading line kept apart from the lines that follow it.
struct Console {
  // Stays -1 only if the command was never run; UndoLastRunOnConsole's result replaces it.
  int status = -1;
  std::string first;  // the line that names the run
  std::string out;    // the lines after it
  std::string errors;
};

// Runs the console undo with both streams captured. If the output opens with "Undoing ",
// everything up to and including the first newline goes to first and the rest stays in out. For
// example "Undoing X: 5 files go back.\n5 of 5 files went back…\n" splits after the first "\n".
Console Undo(platform::JournalStore& store, platform::Renamer& files) {
  std::ostringstream out;
  std::ostringstream errors;
  Console console;
  console.status = console::UndoLastRunOnConsole(store, files, out, errors);
  console.out = out.str();
  if (console.out.starts_with("Undoing ")) {
    // If no newline follows, find gives npos, and npos + 1 wraps to 0, so first stays empty and
    // out is left whole.
    const std::size_t end = console.out.find('\n') + 1;
    console.first = console.out.substr(0, end);
    console.out.erase(0, end);
  }
  console.errors = errors.str();
  return console;
}

// A whole journal: the standard start record followed by the given records, in order, with nothing
// closing it unless an End mark is among them.
std::string Bytes(std::initializer_list<std::string> records) {
  std::string bytes = testsupport::JournalStart();
  for (const std::string& record : records) bytes += record;
  return bytes;
}

// What the fake disk's look at `path` records of a file.
journal::RecordedFile RecordOf(fakes::FakeFileSystem& files, const std::string& path) {
  // The identity a journal records for a file: device, inode and kind from a fresh look, plus the
  // fake disk's handle for that path.
  const platform::FileLook look = files.Look(path);
  return {look.device, look.inode, look.kind, files.Handle(path)};
}

std::string Rename(const journal::RecordedFile& file, const std::string& from,
                   const std::string& to) {
  return testsupport::RenameRecord(file, from, to);
}
// A mark record of the given kind, such as End or Undone, with no file in it.
std::string Mark(RecordKind kind) { return testsupport::MarkRecord(kind); }

// Only the permission bits are kept, through the 07777 mask. A path that cannot be stat'ed yields
// 0, so a missing folder fails a comparison against 0700 instead of crashing.
mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// A fake disk on which another program slips a file of its own in at the
// name undo is about to move, just before the move.
class SlippingFiles : public fakes::FakeFileSystem {
 public:
  // Cleared on first use, so only the first rename away from this path is disturbed and later
  // renames go through as normal.
  std::string slipAt;  // the path to replace, once
  // The swap happens inside the rename call, after any checks undo made before calling it. The
  // file actually moved is therefore a new one at the same name, with a new identity from Remove
  // then AddFile.
  void Rename(const std::string& from, const std::string& to,
              const platform::TemporaryNameNotice& notice) override {
    if (!slipAt.empty() && from == slipAt) {
      slipAt.clear();
      Remove(from);
      AddFile(from);
    }
    FakeFileSystem::Rename(from, to, notice);
  }
};

}  // namespace

// Each slot runs in a fresh, empty m_folder, because init runs before every test function.
class TestUndo : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;

  // Names are QByteArrays so tests can use bytes that are not valid UTF-8; decodeName turns them
  // into a QString path under the temporary folder.
  QString File(const QByteArray& name) const { return m_folder.filePath(QFile::decodeName(name)); }
  // The same path as raw bytes, the form the rename code and the journals work with.
  std::string PathOf(const QByteArray& name) const { return testsupport::PathBytes(File(name)); }
  // Journals live below the test folder, so each test's journals go when init clears it.
  std::string StateFolder() const { return PathOf("state") + "/tessaline-works"; }

 private slots:
  // Removing the folder and making it again gives every test an empty folder, even after an
  // earlier test left files there. untrustedStateIsRefused also calls this for each of its cases.
  void init() {
    QVERIFY(m_folder.isValid());
    QDir(m_folder.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder.path()));
  }

  // The names cover an upper-case extension, a byte that is not UTF-8, a newline inside a name,
  // and a file in a subfolder; each must survive the round trip.
  void runThenUndoOnRealFiles() {
    const std::vector<QByteArray> names{"a.txt", "b.TXT", "caf\xe9.txt", "two\nlines.txt",
                                        "sub/deep.log"};
    std::vector<std::string> rows;
    for (const QByteArray& name : names) {
      QVERIFY(WriteFile(File(name), "contents of " + name));
      rows.push_back(PathOf(name));
    }
    // Real files and a real journal store, so the checks below see on-disk bytes and permissions.
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run(rows, "csv");
    QVERIFY(runner.told.empty());
    // Every old name is gone, so all five renames took place, the one in sub/ included.
    for (const QByteArray& name : names) QVERIFY(!QFile::exists(File(name)));
    QCOMPARE(ReadAll(File("caf\xe9.csv")), QByteArray("contents of caf\xe9.txt"));

    // Only the owner may look at what was renamed.
    const std::vector<platform::JournalListing> journals = store.List();
    // One run makes exactly one journal in the store.
    QCOMPARE(journals.size(), std::size_t{1});
    const std::string name = journals.front().name;
    QCOMPARE(ModeOf(StateFolder()), mode_t{0700});
    QCOMPARE(ModeOf(StateFolder() + "/" + name), mode_t{0600});
    // Closed whole: nothing but records, the last one the end.
    const std::string bytes = store.Open(name)->Bytes();
    // Reading back what the run wrote checks the journal as a whole file, not as it looked while
    // it was being written.
    const journal::Journal written = journal::ReadJournal(bytes);
    QVERIFY(written.finished);
    QCOMPARE(written.entries.size(), names.size());
    // validLength equal to the file size means every byte belongs to a readable record, with
    // nothing trailing.
    QCOMPARE(written.validLength, bytes.size());

    const Console console = Undo(store, plain);
    QCOMPARE(console.errors, std::string());
    // The heading is built by the same TheRun the command uses, so only the wording around it is
    // checked here.
    QCOMPARE(console.first,
             "Undoing " + rename::TheRun(written, rename::HomeFolder()) + ": 5 files go back.\n");
    QCOMPARE(console.out, std::string("5 of 5 files went back to their old names.\n"));
    QCOMPARE(console.status, 0);
    for (const QByteArray& name : names) QCOMPARE(ReadAll(File(name)), "contents of " + name);
    // Four, not five: sub/deep.log went back into the subfolder, and entryList looks only at the
    // top level.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 4);
    // A complete undo leaves the undone mark in the run's own journal, which is what stops it
    // being offered again.
    QVERIFY(journal::ReadJournal(store.Open(name)->Bytes()).undone);

    const Console again = Undo(store, plain);
    // With the only run marked undone there is nothing left, and that is reported as a failure
    // with status 1.
    QCOMPARE(again.status, 1);
    QCOMPARE(again.errors, std::string("There is no run to undo.\n"));
  }

  // A file whose old name is taken stays, and the report names the name
  // that is taken; the run stays the one to undo until its files are back.
  void oldNameTakenByANewFileIsLeftAloneAndReported() {
    QVERIFY(WriteFile(File("a.txt"), "a"));
    QVERIFY(WriteFile(File("b.txt"), "b"));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("a.txt"), PathOf("b.txt")}, "csv");
    // A new a.txt written after the run takes the old name that a.csv would go back to.
    QVERIFY(WriteFile(File("a.txt"), "a newer file"));

    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors,
             PathOf("a.txt") + ": taken by another file; " + PathOf("a.csv") + " stays as it is\n");
    // b went back and a did not; the count names both, and the nonzero status comes from the one
    // that could not.
    QCOMPARE(console.out, std::string("1 of 2 files went back to their old names; 1 could not.\n"));
    QCOMPARE(ReadAll(File("a.txt")), QByteArray("a newer file"));
    QCOMPARE(ReadAll(File("a.csv")), QByteArray("a"));
    QCOMPARE(ReadAll(File("b.txt")), QByteArray("b"));

    // The way back stays: once the name is free, the next undo takes the
    // same run and puts back the file left; the other is not tried again.
    QVERIFY(QFile::rename(File("a.txt"), File("mine.txt")));
    const Console again = Undo(store, plain);
    QCOMPARE(again.errors, std::string());
    // "1 of 1": the second undo counts only the file left over, so b's earlier success is
    // remembered in the journal and not redone.
    QCOMPARE(again.out, std::string("1 of 1 files went back to their old names.\n"));
    QCOMPARE(again.status, 0);
    QCOMPARE(ReadAll(File("a.txt")), QByteArray("a"));
    QCOMPARE(ReadAll(File("b.txt")), QByteArray("b"));
  }

  // A file the user deleted after the run can never go back: it is said
  // once, the rest go back, and the run is done with, so that the next undo
  // reaches the run before it.
  void aDeletedFileIsGoneOnceAndBlocksNothing() {
    // old.txt gets its own earlier run, so there is an older journal for the next undo to reach
    // once the newer run is done with.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "old.txt"}) QVERIFY(WriteFile(File(name)));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("old.txt")}, "log");
    runner.Run({PathOf("a.txt"), PathOf("b.txt"), PathOf("c.txt")}, "csv");
    // b.csv is gone for good: no record's identity can match anything on disk now.
    QVERIFY(QFile::remove(File("b.csv")));

    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, PathOf("b.csv") + ": " + std::string(rename::kGone) + "\n");
    // The gone file is counted apart from the ones that could not go back, as "1 gone".
    QCOMPARE(console.out, std::string("2 of 3 files went back to their old names; 1 gone.\n"));
    QVERIFY(QFile::exists(File("a.txt")) && QFile::exists(File("c.txt")));

    // The newer run was completed by the first undo despite the gone file, so this undo takes the
    // older run and old.log goes back to old.txt.
    const Console next = Undo(store, plain);
    QCOMPARE(next.errors, std::string());
    QCOMPARE(next.status, 0);
    QVERIFY(QFile::exists(File("old.txt")));
  }

  // Another program cuts the journal to nothing while the run writes it:
  // the run goes on and renames every file, and the undo that follows
  // reports the journal damaged rather than trusting what is left.
  void aJournalCutShortUnderTheRunDoesNotStopIt() {
    std::vector<std::string> rows;
    for (int i = 0; i < 6; ++i) {
      const QByteArray name = "f" + QByteArray::number(i) + ".txt";
      QVERIFY(WriteFile(File(name), name));
      rows.push_back(PathOf(name));
    }
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    // Called as the run yields between rows. At row 3 the journal is cut to zero bytes while the
    // run still has rows to rename and record. The path assumes the first journal in a fresh state
    // folder is run-0000000001.
    runner.fake.eventLoop.onYield = [&](std::size_t row) {
      if (row == 3) QCOMPARE(::truncate((StateFolder() + "/run-0000000001").c_str(), 0), 0);
    };
    runner.Run(rows, "csv");
    // All six new names exist, so cutting the journal stopped no rename.
    for (int i = 0; i < 6; ++i) {
      QVERIFY(QFile::exists(File("f" + QByteArray::number(i) + ".csv")));
    }
    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    // Only the phrase is checked; the full text depends on the journal's path and on how much was
    // readable.
    QVERIFY(console.errors.find("damaged journal") != std::string::npos);
  }

  // Files at the run's names that are not the run's files: a new file, a
  // folder. Undo leaves them where they are; the run's own files are under
  // neither name, so that is said once and the run is done with.
  void onlyTheRunsOwnFilesGoBack() {
    QVERIFY(WriteFile(File("a.txt"), "a"));
    QVERIFY(WriteFile(File("b.txt"), "b"));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("a.txt"), PathOf("b.txt")}, "csv");
    // The run's own a.csv is moved to a name no record knows, and a different file takes a.csv.
    QVERIFY(QFile::rename(File("a.csv"), File("moved-away")));
    QVERIFY(WriteFile(File("a.csv"), "someone else's"));
    QVERIFY(QFile::remove(File("b.csv")));
    // b.csv becomes a folder, so a path at the run's name exists but is not even a file.
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("b.csv")));

    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    const std::string neither =
        ": not the file this run renamed; the run's file is under neither name, so it cannot go "
        "back\n";
    // b.csv is reported before a.csv because undo walks the records from last to first; the window
    // test's progress, c then b then a, shows the same order.
    QCOMPARE(QString::fromStdString(console.errors),
             QString::fromStdString(PathOf("b.csv") + neither + PathOf("a.csv") + neither));
    QCOMPARE(ReadAll(File("a.csv")), QByteArray("someone else's"));
    QVERIFY(QFileInfo(File("b.csv")).isDir());
    // Neither old name comes back, since undo moved nothing.
    QVERIFY(!QFile::exists(File("a.txt")) && !QFile::exists(File("b.txt")));
    // Both files were reported once and the run was then finished with, so no run is left to
    // offer.
    QCOMPARE(Undo(store, plain).errors, std::string("There is no run to undo.\n"));
  }

  // A file made at a run's new name after the run began is never the run's
  // file, whatever inode it was given: by the run's birth bound where the
  // file system keeps birth times, by the handle's generation where it does
  // not; only where neither exists does the inode alone decide.
  void aFileMadeAfterTheRunIsRefusedWhateverItsInode_data() {
    // The rows differ in the device's birth clock, in the second device fact, and in whether the
    // fake disk reports births at all; refused is the expected outcome for a plain file.
    QTest::addColumn<platform::DeviceFacts>("facts");
    QTest::addColumn<bool>("birthsKnown");
    QTest::addColumn<bool>("refused");
    using platform::BirthClock;
    QTest::newRow("births/stamped-bound-refuses")
        << platform::DeviceFacts{BirthClock::Stamped, false} << true << true;
    QTest::newRow("births/ticked-bound-refuses")
        << platform::DeviceFacts{BirthClock::Ticked, false} << true << true;
    QTest::newRow("births-in-coarse-steps/bound-refuses")
        << platform::DeviceFacts{BirthClock::Stepped, false} << true << true;
    QTest::newRow("no-births/handle-refuses")
        << platform::DeviceFacts{BirthClock::None, true} << false << true;
    QTest::newRow("neither/inode-alone-decides")
        << platform::DeviceFacts{BirthClock::None, false} << false << false;
  }
  void aFileMadeAfterTheRunIsRefusedWhateverItsInode() {
    QFETCH(platform::DeviceFacts, facts);
    QFETCH(bool, birthsKnown);
    QFETCH(bool, refused);
    // Each row is run twice, with a file and with a folder put at the run's new name.
    for (const bool folder : {false, true}) {
      fakes::FakeServices fake;
      // The fake disk reports these facts for its device, so undo picks its check from them.
      fake.files.deviceFacts = facts;
      fake.files.birthsUnknown = !birthsKnown;
      for (const char* name : {"/d/a.txt", "/d/b.txt"}) fake.files.AddFile(name);
      // The run starts after this advance, so a.txt and b.txt were born before it, and the
      // replacement made later is born after the run began.
      fake.files.clock += 3'000'000'000;  // the files were made a few seconds ago
      Runner runner(fake.files, fake.journals);
      runner.Run({"/d/a.txt", "/d/b.txt"}, "csv");
      // The run's file is removed and something new is made in its place, then given the same
      // inode, so the inode alone cannot tell the two apart.
      const std::uint64_t inode = fake.files.InodeOf("/d/a.csv");
      fake.files.Remove("/d/a.csv");
      if (folder) {
        fake.files.AddFolder("/d/a.csv");
      } else {
        fake.files.AddFile("/d/a.csv");
      }
      fake.files.ReuseInode("/d/a.csv", inode);

      const Console console = Undo(fake.journals, fake.files);
      // b was left alone by the test, so it must always go back whichever way a is judged.
      QVERIFY(fake.files.IsFile("/d/b.txt"));
      // A folder is refused even in the row where only the inode decides, because its kind differs
      // from the recorded file.
      if (refused || folder) {
        QVERIFY(console.errors.find("/d/a.csv: not the file this run renamed") == 0);
        // Refused: the stranger stays at a.csv and nothing takes a.txt.
        QVERIFY(fake.files.Exists("/d/a.csv") && !fake.files.Exists("/d/a.txt"));
      } else {
        QVERIFY(fake.files.Exists("/d/a.txt"));
      }
    }
  }

  // The bound against real birth times: a file born a second before the run
  // goes back; one born in the very tick the bound was read does not. On the
  // disk's own file system and on tmpfs, where either keeps birth times.
  void theBirthBoundOnRealFileSystems_data() {
    QTest::addColumn<QString>("where");
    QTest::newRow("disk/the-test-folder") << QString();
    QTest::newRow("tmpfs/dev-shm") << QStringLiteral("/dev/shm");
  }
  void theBirthBoundOnRealFileSystems() {
    QFETCH(QString, where);
    // An empty column means a folder inside the test folder; otherwise a folder in /dev/shm, which
    // is tmpfs on Linux.
    QTemporaryDir place(where.isEmpty() ? m_folder.filePath(QStringLiteral("XXXXXX"))
                                        : where + QStringLiteral("/tessaline-XXXXXX"));
    // Where /dev/shm is missing or not writable, the row is skipped, not failed.
    if (!place.isValid()) QSKIP("no such file system here");
    platform::posix::PosixFileSystem plain;
    const std::string folder = testsupport::PathBytes(place.path());
    // The bound check can only be tried where the file system reports birth times.
    if (plain.FactsOfDevice(folder).births == platform::BirthClock::None) {
      QSKIP("this file system keeps no birth times");
    }
    for (const char* name : {"/early.txt", "/same.txt"}) QVERIFY(WriteFile(place.path() + name));
    // Birth of early.txt as Look reports it, in nanoseconds; zero would mean no birth time was
    // read and the cases below would test nothing.
    const std::int64_t born = plain.Look(folder + "/early.txt").born;
    QVERIFY(born != 0);

    // "early": the run's bound is one second past the file's birth, so the file is older than the
    // run and goes back. "same": a bound of 0 means the file's own birth is used at the journal
    // start below, so it is refused.
    for (const auto& [name, bound, back] : {std::tuple{"early", born + 1'000'000'000, true},
                                            std::tuple{"same", std::int64_t{0}, false}}) {
      const std::string from = folder + "/" + name + ".txt";
      const std::string to = folder + "/" + name + ".csv";
      const platform::FileLook look = plain.Look(from);
      // The rename is done directly, with no journal, and the journal is written by hand after it.
      plain.Rename(from, to, {});
      fakes::FakeJournalStore store;
      // "same": the bound is the file's own birth, as when the file was
      // made in the tick the run began.
      store.files["run-0000000001"] = testsupport::JournalStart(bound ? bound : look.born) +
                                      Rename({look.device, look.inode, look.kind, {}}, from, to) +
                                      Mark(RecordKind::End);
      const Console console = Undo(store, plain);
      QCOMPARE(QFile::exists(QString::fromStdString(from)), back);
      // A refused file makes the undo fail with status 1, while a file that went back gives 0.
      QCOMPARE(console.status, back ? 0 : 1);
    }
  }

  // Between undo's look at the file and its move, another program puts a
  // file of its own at the new name (an editor saving): the file moved is
  // checked under the old name, goes back where it was found, and is
  // reported; nothing else moves.
  void aFileSlippedInBeforeTheMoveGoesBack() {
    SlippingFiles files;
    for (const char* name : {"/d/a.txt", "/d/b.txt"}) files.AddFile(name);
    fakes::FakeJournalStore store;
    Runner runner(files, store);
    // The run renames normally, because slipAt is still empty and the fake's Rename does not
    // interfere.
    runner.Run({"/d/a.txt", "/d/b.txt"}, "csv");
    // Kept so the final check can show that b.csv's own file, not a copy, went back to b.txt.
    const std::uint64_t b = files.InodeOf("/d/b.csv");
    // Armed only now, so the swap happens during undo's move of a.csv and not during the run.
    files.slipAt = "/d/a.csv";

    const Console console = Undo(store, files);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, std::string("/d/a.csv: not the file this run renamed\n"));
    // The file that slipped in was moved, found not to be the run's, and moved back to a.csv;
    // a.txt is left empty.
    QVERIFY(files.IsFile("/d/a.csv") && !files.Exists("/d/a.txt"));
    QCOMPARE(files.InodeOf("/d/b.txt"), b);
  }

  // An editor saves over a file between the run's listing of its folder and
  // its rename: the run renames the new file but recorded the listed one,
  // so undo refuses it, which is the safe way round, and moves nothing else.
  void aFileReplacedAfterTheListingIsRefused() {
    fakes::FakeServices fake;
    std::vector<std::string> rows;
    // Twenty files, so the run passes row 5 well before it ends.
    for (int i = 1; i <= 20; ++i) {
      rows.push_back("/d/f" + std::to_string(i) + ".txt");
      fake.files.AddFile(rows.back());
    }
    Runner runner(fake.files, fake.journals);
    // At row 5 f5.txt is removed and made again under the same name: a new file the run renames in
    // place of the one it recorded.
    runner.fake.eventLoop.onYield = [&](std::size_t row) {
      if (row != 5) return;
      fake.files.Remove("/d/f5.txt");
      fake.files.AddFile("/d/f5.txt");
    };
    runner.Run(rows, "csv");
    // The identity of the replacement, now at f5.csv.
    const std::uint64_t saved = fake.files.InodeOf("/d/f5.csv");

    const Console console = Undo(fake.journals, fake.files);
    QCOMPARE(console.status, 1);
    QVERIFY(console.errors.find("/d/f5.csv: not the file this run renamed") == 0);
    // Refused: the replacement stays at f5.csv with the same inode.
    QCOMPARE(fake.files.InodeOf("/d/f5.csv"), saved);
    // Twenty entries, meaning nineteen .txt files and f5.csv, so nothing extra was made and
    // nothing was lost.
    QCOMPARE(fake.files.Children("/d").size(), std::size_t{20});
    for (int i = 1; i <= 20; ++i) {
      if (i != 5) QVERIFY(fake.files.IsFile("/d/f" + std::to_string(i) + ".txt"));
    }
  }

  // Two runs in a chain, a.txt to a.csv to a.log; each undo reverses exactly one, newest first.
  void eachUndoTakesTheRunBeforeTheLastUndone() {
    QVERIFY(WriteFile(File("a.txt"), "a"));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("a.txt")}, "csv");
    runner.Run({PathOf("a.csv")}, "log");
    QVERIFY(QFile::exists(File("a.log")));
    QCOMPARE(Undo(store, plain).status, 0);
    QVERIFY(QFile::exists(File("a.csv")));
    QCOMPARE(Undo(store, plain).status, 0);
    QVERIFY(QFile::exists(File("a.txt")));
    // After both undos a.txt is the only file in the folder, with no leftover .csv or .log.
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
  }

  // What the journal says and what is on the disk, against where each file
  // ends up. "A" is the file the run renamed from a.txt to a.csv, "C" the
  // one from c.txt to c.csv, "x" a file of the user's that no run touched.
  void putsBackWhatTheDiskShows() {
    // One row of the table: the journal's records as tokens, which files are on disk before undo,
    // which are there after, the expected exit status, and whether the journal ends marked undone.
    struct Case {
      const char* name;
      std::vector<std::string> records;  // "ab", "cd", "temp", "F0", "F1", "E"
      // Pairs of a name in /d and a tag: 'A' or 'C' for the run's files, 'x' for a file no record
      // names.
      std::vector<std::pair<std::string, char>> before;
      std::vector<std::pair<std::string, char>> after;
      int status;
      bool marked;
    };
    // An F0 or F1 token marks record 0 or 1 as failed, and a temp token records c.txt's temporary
    // name for record 1. Only "finished/old-name-taken" stays unmarked, because there a file still
    // waits to go back.
    const std::vector<Case> cases{
        {"finished/both-renamed",
         {"ab", "cd", "E"},
         {{"a.csv", 'A'}, {"c.csv", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"finished/failed-rename-is-left-alone",
         {"ab", "cd", "F0", "E"},
         {{"a.txt", 'A'}, {"a.csv", 'x'}, {"c.csv", 'C'}},
         {{"a.csv", 'x'}, {"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"finished/undo-cut-short-before",
         {"ab", "cd", "E"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"finished/renamed-file-gone",
         {"ab", "cd", "E"},
         {{"a.csv", 'A'}},
         {{"a.txt", 'A'}},
         1,
         true},
        {"finished/another-file-at-the-new-name",
         {"ab", "cd", "E"},
         {{"a.csv", 'x'}, {"c.csv", 'C'}},
         {{"a.csv", 'x'}, {"c.txt", 'C'}},
         1,
         true},
        {"finished/old-name-taken",
         {"ab", "cd", "E"},
         {{"a.csv", 'A'}, {"a.txt", 'x'}, {"c.csv", 'C'}},
         {{"a.csv", 'A'}, {"a.txt", 'x'}, {"c.txt", 'C'}},
         1,
         false},
        {"killed/group-made",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.csv", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/rest-of-group-not-made",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/group-recorded-nothing-made",
         {"ab", "cd"},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/rename-refused-by-a-file",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}, {"c.csv", 'x'}},
         {{"a.txt", 'A'}, {"c.csv", 'x'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/between-case-steps",
         {"ab", "cd", "temp"},
         {{"a.csv", 'A'}, {"c.txt.tessaline-case-1", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/before-first-case-step",
         {"ab", "cd", "temp"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/another-file-at-the-temporary-name",
         {"ab", "cd", "temp"},
         {{"a.csv", 'A'}, {"c.txt.tessaline-case-1", 'x'}},
         {{"a.txt", 'A'}, {"c.txt.tessaline-case-1", 'x'}},
         1,
         true},
        {"finished/left-under-temporary-name",
         {"ab", "cd", "temp", "F1", "E"},
         {{"a.csv", 'A'}, {"c.txt.tessaline-case-1", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
    };
    // Each case gets a fresh fake disk and store, so no state carries over between rows.
    for (const Case& c : cases) {
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      std::map<char, journal::RecordedFile> ids;
      // Files on disk before undo get their real identity from the fake disk; ids maps each tag to
      // it.
      for (const auto& [name, who] : c.before) {
        files.AddFile("/d/" + name);
        ids[who] = RecordOf(files, "/d/" + name);
      }
      // A tag not on disk gets made-up identity device 1, inode 1000 plus its character code, so
      // 'A' is 1065 and 'C' is 1067. No file on the fake disk has these identities, so the journal
      // names a file that is gone.
      for (const char who : {'A', 'C'}) {
        if (!ids.count(who)) {
          ids[who] = {1, 1000u + static_cast<unsigned>(who), platform::FileKind::File, {}};
        }
      }
      // The journal's start takes the fake clock as the run's bound, so files made above count as
      // made before the run.
      std::string bytes = testsupport::JournalStart(files.clock);
      // Each token becomes one record, in table order.
      for (const std::string& record : c.records) {
        if (record == "ab") bytes += Rename(ids['A'], "/d/a.txt", "/d/a.csv");
        if (record == "cd") bytes += testsupport::RenameRecord(ids['C'], "/d/c.txt", "/d/c.csv");
        if (record == "temp") bytes += testsupport::TemporaryRecord(1, "/d/c.txt.tessaline-case-1");
        if (record == "F0") bytes += testsupport::FailedRecord(0, "File exists");
        if (record == "F1") bytes += testsupport::FailedRecord(1, "Permission denied");
        if (record == "E") bytes += Mark(RecordKind::End);
      }
      fakes::FakeJournalStore store;
      store.files["run-0000000001"] = bytes;

      const Console console = Undo(store, files);
      QVERIFY2(console.status == c.status, c.name);
      std::vector<std::pair<std::string, char>> left;
      // Each file left in /d is tagged by matching its identity against ids; a file that matches
      // none is tagged '?'.
      for (const std::string& name : files.Children("/d")) {
        const journal::RecordedFile id = RecordOf(files, "/d/" + name);
        char who = '?';
        for (const auto& [tag, known] : ids) {
          if (known == id) who = tag;
        }
        left.emplace_back(name, who);
      }
      // Both lists are sorted so that the order the fake disk lists children in does not matter.
      std::sort(left.begin(), left.end());
      std::vector<std::pair<std::string, char>> after = c.after;
      std::sort(after.begin(), after.end());
      QVERIFY2(left == after, c.name);
      // The journal is read again after undo to see whether the undone mark was added.
      QVERIFY2(journal::ReadJournal(store.files.at("run-0000000001")).undone == c.marked, c.name);
    }
  }

  // Journals that are damaged or hold what no run writes: the records
  // before the fault go back, nothing at or after it is obeyed, the damage
  // is told with the way past it, and the run is not marked undone: it
  // stays in the way of older runs until the user removes it.
  void damagedOrForgedJournalsAreToldNotObeyed() {
    // forged holds the bytes after the first good record; readable is the record count that
    // DamagedText is expected to name, 1 in every row here.
    struct Case {
      const char* name;
      std::string forged;  // the second record, or bytes standing for it
      std::size_t readable;
    };
    // An identity, inode 999, that no file on the disk below has.
    const journal::RecordedFile c{1, 999, platform::FileKind::File, {}};
    // The fourth argument is the path carried from the record before, here the first record's old
    // name, as AppendRename is given in the random test below.
    const std::string cd = testsupport::RenameRecord(c, "/d/c.txt", "/d/c.csv", "/d/a.txt");
    std::string flipped = cd;
    // One bit flipped in the middle of a good record makes it damaged rather than forged.
    flipped[cd.size() / 2] ^= 0x01;
    const auto forged = [&](const std::string& from, const std::string& to) {
      return testsupport::RenameRecord(c, from, to, "/d/a.txt");
    };
    const std::vector<Case> cases{
        {"forged/another-folder", forged("/d/c.txt", "/e/c.csv"), 1},
        {"forged/dot-dot", forged("/d/c.txt", "/d/../c.csv"), 1},
        {"forged/another-stem", forged("/d/c.txt", "/d/authorized_keys"), 1},
        {"forged/relative", forged("d/c.txt", "d/c.csv"), 1},
        {"forged/no-change", forged("/d/c.txt", "/d/c.txt"), 1},
        {"forged/temporary-of-another-name",
         cd + testsupport::TemporaryRecord(1, "/d/x.tessaline-case-1") + Mark(RecordKind::End), 1},
        {"damaged/bit-flip", flipped + Mark(RecordKind::End), 1},
    };
    for (const Case& test : cases) {
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      files.AddFolder("/e");
      // A file sits at each path a forged record points to, so obeying any of them would show as a
      // moved file.
      files.AddFile("/d/a.csv");
      files.AddFile("/d/c.csv");
      files.AddFile("/d/authorized_keys");
      files.AddFile("/e/c.csv");
      const journal::RecordedFile a = RecordOf(files, "/d/a.csv");
      fakes::FakeJournalStore store;
      // The newer journal has one good record, then the forged or damaged part, and no End mark.
      store.files["run-0000000002"] =
          testsupport::JournalStart() + Rename(a, "/d/a.txt", "/d/a.csv") + test.forged;
      // A finished older run, whose bytes must not change while the newer one is refused.
      const std::string older =
          Bytes({Rename(a, "/d/old.txt", "/d/old.csv"), Mark(RecordKind::End)});
      store.files["run-0000000001"] = older;

      const Console console = Undo(store, files);
      QVERIFY2(console.status == 1, test.name);
      // The whole error text must match exactly, damage location and readable count included.
      QVERIFY2(console.errors ==
                   rename::DamagedText(store.Location() + "/run-0000000002", test.readable) + "\n",
               console.errors.c_str());
      // The good record before the fault was obeyed: a.csv went back to a.txt.
      QVERIFY2(files.IsFile("/d/a.txt"), test.name);
      for (const char* untouched : {"/d/c.csv", "/d/authorized_keys", "/e/c.csv"}) {
        QVERIFY2(files.IsFile(untouched), test.name);
      }
      // The damaged journal is not marked undone, so it still blocks the older run.
      QVERIFY2(!journal::ReadJournal(store.files.at("run-0000000002")).undone, test.name);
      QVERIFY2(store.files.at("run-0000000001") == older, test.name);
      // Removed, it lets the run before it be undone.
      store.files.erase("run-0000000002");
      // Only the heading is checked, to see that the older run in /d is now the one offered.
      QVERIFY2(Undo(store, files).first.find("/d") != std::string::npos, test.name);
    }
    QVERIFY(rename::DamagedText("/s/run-1", 1).find("remove this journal") != std::string::npos);
  }

  void refusesWhatItCannotUndoSafely() {
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    files.AddFile("/d/a.csv");
    fakes::FakeJournalStore store;
    // A finished run that could be undone, here to show that a refused newer journal shields it.
    store.files["run-0000000001"] =
        Bytes({Rename(RecordOf(files, "/d/a.csv"), "/d/a.txt", "/d/a.csv"), Mark(RecordKind::End)});

    // A journal written in another format, older or newer, is refused with its own text, and
    // nothing in the older finished run is touched.
    for (const auto& [bytes, text] :
         {std::pair{std::string("TSLJRNL1 an earlier version's journal"),
                    rename::FormerText(store.Location() + "/run-0000000002")},
          std::pair{std::string("TSLJRNL7 a later version's journal"),
                    rename::NewerText(store.Location() + "/run-0000000002")}}) {
      store.files["run-0000000002"] = bytes;
      const Console console = Undo(store, files);
      QCOMPARE(console.status, 1);
      QCOMPARE(console.errors, text + "\n");
      QVERIFY(files.IsFile("/d/a.csv"));
    }
    QVERIFY(rename::NewerText("/j").find("made by a newer version of Tessaline Works") == 4);

    store.files.erase("run-0000000002");
    // A journal the store lists as busy belongs to a run still in progress; undo refuses rather
    // than race it.
    store.busy.insert("run-0000000001");
    const Console console = Undo(store, files);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, std::string("A run is still going; undo it when it ends.\n"));
    QVERIFY(files.IsFile("/d/a.csv"));
  }

  // Journals of the version before are undone by the identity they kept.
  void previousVersionsJournalsAreUndone() {
    fakes::FakeFileSystem files;
    files.AddFile("/d/a.csv");
    files.AddFile("/d/b.csv");
    fakes::FakeJournalStore store;
    // b's identity is taken so that the record below can name it with the inode plus one.
    const platform::FileIdentity b = files.Identify("/d/b.csv");
    // The header and records are in the previous journal format, which keeps a device, inode and
    // birth identity rather than the current record.
    store.files["run-0000000001"] =
        std::string(journal::kPreviousJournalHeader) +
        testsupport::PreviousRenameRecord(files.Identify("/d/a.csv"), "/d/a.txt", "/d/a.csv") +
        testsupport::PreviousRenameRecord({b.device, b.inode + 1, b.birth}, "/d/b.txt",
                                          "/d/b.csv") +
        testsupport::PreviousMarkRecord(journal::previous::RecordKind::End);
    const Console console = Undo(store, files);
    // Both records are counted in the heading before any is checked against the disk.
    QCOMPARE(console.first, std::string("Undoing the run in /d: 2 files go back.\n"));
    QVERIFY(files.IsFile("/d/a.txt"));
    // b's recorded inode is one off, so the file at b.csv is not the run's and stays.
    QVERIFY(files.IsFile("/d/b.csv"));
    // Status 1 because b could not go back, even though a did.
    QCOMPARE(console.status, 1);
  }

  // A folder deeper than the kernel takes a path to: the run renames there
  // and undo puts the file back.
  void pathsLongerThanTheKernelTakesGoBack() {
    // The tree is built through openat on O_PATH folder handles, since the full path soon outgrows
    // PATH_MAX, 4096 bytes on Linux.
    const std::string root = PathOf("deep");
    QVERIFY(QDir().mkpath(QString::fromStdString(root)));
    int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY);
    QVERIFY(folder >= 0);
    std::string path = root;
    const std::string step(200, 's');
    // Each step adds 201 bytes, a slash and 200 's', until the path passes 5000 bytes; only the
    // last folder's handle is kept open.
    while (path.size() < 5000) {
      QCOMPARE(::mkdirat(folder, step.c_str(), 0700), 0);
      const int next = ::openat(folder, step.c_str(), O_PATH | O_DIRECTORY);
      ::close(folder);
      folder = next;
      QVERIFY(folder >= 0);
      path += "/" + step;
    }
    const int file = ::openat(folder, "a.txt", O_CREAT | O_WRONLY, 0600);
    QVERIFY(file >= 0);
    ::close(file);

    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    std::vector<std::string> told;
    {
      // A session is driven directly, so the rename goes through the session's own journal code
      // with no window; its scope ends before the checks.
      rename::RenameSession session(
          {plain, plain, &store, [&](const std::string& message) { told.push_back(message); }},
          journal::RunOrigin::CommandLine);
      session.Rename(path + "/a.txt", path + "/a.csv");
    }
    struct stat info {};
    // The file is checked through the open handle, since the path is too long to give stat.
    QCOMPARE(::fstatat(folder, "a.csv", &info, 0), 0);
    // The kernel cannot name a folder this deep: the run is renamed but not
    // recorded, and says so.
    if (!told.empty()) {
      QVERIFY(told.front().find("could not") != std::string::npos);
      // Removed with rm -rf, because QTemporaryDir cannot clear a tree this deep.
      QCOMPARE(std::system(("rm -rf '" + root + "'").c_str()), 0);
      ::close(folder);
      return;
    }

    // When the journal was written, undo has to reach the same depth to put a.txt back.
    const Console console = Undo(store, plain);
    QCOMPARE(QString::fromStdString(console.errors), QString());
    QCOMPARE(console.status, 0);
    QCOMPARE(::fstatat(folder, "a.txt", &info, 0), 0);
    ::close(folder);
    // QTemporaryDir cannot remove what lies this deep.
    QCOMPARE(std::system(("rm -rf '" + root + "'").c_str()), 0);
  }

  // A state folder or journal the user did not make alone is never read:
  // undo names it, exits 1 and moves nothing.
  void untrustedStateIsRefused() {
    // needsRoot marks cases that change a file's owner, which only root may do; spoil gets the
    // state folder and the run's journal path to damage.
    struct Case {
      const char* name;
      bool needsRoot;
      std::function<void(const std::string& folder, const std::string& journal)> spoil;
    };
    const std::vector<Case> cases{
        {"folder/writable-by-others", false,
         [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0777); }},
        {"folder/writable-by-group", false,
         [](const std::string& folder, const std::string&) { ::chmod(folder.c_str(), 0770); }},
        {"folder/a-symbolic-link", false,
         [](const std::string& folder, const std::string&) {
           ::rename(folder.c_str(), (folder + ".real").c_str());
           QCOMPARE(::symlink((folder + ".real").c_str(), folder.c_str()), 0);
         }},
        {"folder/another-users", true,
         [](const std::string& folder, const std::string&) {
           QCOMPARE(::chown(folder.c_str(), 65534, 65534), 0);
         }},
        {"journal/another-users", true,
         [](const std::string&, const std::string& journal) {
           QCOMPARE(::chown(journal.c_str(), 65534, 65534), 0);
         }},
        {"journal/writable-by-others", false,
         [](const std::string&, const std::string& journal) { ::chmod(journal.c_str(), 0666); }},
        {"journal/a-symbolic-link", false,
         [](const std::string& folder, const std::string& journal) {
           ::rename(journal.c_str(), (folder + "/../kept").c_str());
           QCOMPARE(::symlink((folder + "/../kept").c_str(), journal.c_str()), 0);
         }},
        {"newer/fifo", false,
         [](const std::string& folder, const std::string&) {
           // A FIFO posing as a newer journal; reading it could block, so it must be refused
           // without being opened for reading.
           QCOMPARE(::mkfifo((folder + "/run-0000000002").c_str(), 0600), 0);
         }},
        {"newer/link-to-a-device", false,
         [](const std::string& folder, const std::string&) {
           // A link to a device, posing as a newer journal.
           QCOMPARE(::symlink("/dev/zero", (folder + "/run-0000000002").c_str()), 0);
         }},
        {"newer/too-large", false,
         [](const std::string& folder, const std::string&) {
           const std::string path = folder + "/run-0000000002";
           const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
           QVERIFY(fd >= 0);
           // A sparse file of 2^30 + 1 = 1073741825 bytes, one past a gibibyte.
           QCOMPARE(::ftruncate(fd, (off_t{1} << 30) + 1), 0);
           ::close(fd);
         }},
    };
    for (const Case& test : cases) {
      // Cases that need root are skipped unless the test runs as root.
      if (test.needsRoot && ::geteuid() != 0) continue;
      // Each case needs an empty folder and a new run, and the Qt framework calls init only once
      // per test function.
      init();
      QVERIFY(WriteFile(File("a.txt"), "a"));
      platform::posix::PosixFileSystem plain;
      platform::posix::PosixJournalStore store(StateFolder());
      Runner runner(plain, store);
      runner.Run({PathOf("a.txt")}, "csv");
      QVERIFY(QFile::exists(File("a.csv")));
      const std::string journal = StateFolder() + "/run-0000000001";
      // The journal is spoiled after the run, so a run with a good journal is refused only because
      // of the state it was found in.
      test.spoil(StateFolder(), journal);

      const Console console = Undo(store, plain);
      QVERIFY2(console.status == 1, test.name);
      // The message names the state folder, so the user knows where to look.
      QVERIFY2(console.errors.find(StateFolder()) != std::string::npos, console.errors.c_str());
      QVERIFY2(console.errors.find("does not use journals it cannot trust") != std::string::npos,
               console.errors.c_str());
      // Refused cases move nothing: a.csv stays and a.txt is not made.
      QVERIFY2(QFile::exists(File("a.csv")) && !QFile::exists(File("a.txt")), test.name);
    }
  }

  // Journals mutated at random, many times over: reading never fails or
  // runs away, and undo never moves a file no record names.
  void randomlyMutatedJournalsMoveNothingElse() {
    // A fixed seed makes the 3000 rounds the same on every run of the test.
    std::mt19937 random(20261213);
    std::string journalBytes = testsupport::JournalStart();
    std::string previous;
    // Twelve renames in a chain, each carrying the old path of the one before. A failed record
    // follows record 5, a withdrawn record after record 8, then the End mark and a Back outcome.
    for (int i = 0; i < 12; ++i) {
      const std::string from = "/d/f" + std::to_string(i) + ".txt";
      const std::string to = "/d/f" + std::to_string(i) + ".csv";
      // Each record names identity device 1, inode 500 + i; no file on the disk below has any of
      // these.
      const journal::RecordedFile id{
          1, 500u + static_cast<unsigned>(i), platform::FileKind::File, {}};
      journal::AppendRename(journalBytes, id, previous, from, to);
      previous = from;
      if (i == 5) journal::AppendFailed(journalBytes, 5, "File exists");
      if (i == 8) journal::AppendWithdrawn(journalBytes, 1);
    }
    journal::AppendMark(journalBytes, RecordKind::End);
    journal::AppendOutcome(journalBytes, RecordKind::Back, 2);

    for (int round = 0; round < 3000; ++round) {
      std::string bytes = journalBytes;
      // Between one and four mutations per round; a round stops early if truncation has emptied
      // the bytes.
      const int mutations = 1 + static_cast<int>(random() % 4);
      for (int m = 0; m < mutations && !bytes.empty(); ++m) {
        const std::size_t at = random() % bytes.size();
        // The four mutations: flip one random bit, cut the bytes at a point, insert one to eight
        // copies of a random byte, or overwrite up to four bytes with fixed bytes.
        switch (random() % 4) {
          case 0:
            bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8)));
            break;
          case 1:
            bytes.resize(at);
            break;
          case 2:
            bytes.insert(at, 1 + random() % 8, static_cast<char>(random()));
            break;
          default:
            bytes.replace(at, std::min<std::size_t>(4, bytes.size() - at), "\xff\xff\xff\x7f");
        }
      }
      // Whatever the bytes, reading must return a length within the input and no more entries than
      // records read.
      const journal::Journal read = journal::ReadJournal(bytes);
      QVERIFY(read.validLength <= bytes.size());
      QVERIFY(read.entries.size() <= read.records);

      // Every file on the disk is a bystander: none is the file a record
      // names by identity, so none may move.
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      // Files at names the records use, a new name, an old name and a temporary name, plus one no
      // record names; none has a recorded identity.
      for (const char* name : {"/d/f1.csv", "/d/f2.txt", "/d/keys", "/d/f3.txt.tessaline-case-1"}) {
        files.AddFile(name);
      }
      fakes::FakeJournalStore store;
      store.files["run-0000000001"] = bytes;
      // The result is not checked; only the disk afterwards is.
      Undo(store, files);
      // Four children after undo, and each is still a file: nothing was moved, made or removed.
      QCOMPARE(files.Children("/d").size(), std::size_t{4});
      for (const char* name : {"/d/f1.csv", "/d/f2.txt", "/d/keys", "/d/f3.txt.tessaline-case-1"}) {
        QVERIFY(files.IsFile(name));
      }
    }
  }

  void onlyTheNewestRunNotUndoneIsOffered() {
    fakes::FakeJournalStore store;
    // One identity for every record, since this test only asks which journal is chosen.
    const journal::RecordedFile any{1, 1, platform::FileKind::File, {}};
    // Run 2 is marked undone. Run 3's only rename failed, and run 4's was marked gone, so neither
    // has a file left to put back.
    store.files["run-0000000002"] = Bytes(
        {Rename(any, "/d/b.txt", "/d/b.csv"), Mark(RecordKind::End), Mark(RecordKind::Undone)});
    store.files["run-0000000003"] =
        Bytes({Rename(any, "/d/c.txt", "/d/c.csv"), testsupport::FailedRecord(0, "why"),
               Mark(RecordKind::End)});
    store.files["run-0000000004"] =
        Bytes({Rename(any, "/d/e.txt", "/d/e.csv"), Mark(RecordKind::End),
               testsupport::OutcomeRecord(RecordKind::Gone, 0)});
    // Run 10 has a cut header and run 11 has a start with no records; the result shows neither is
    // chosen.
    store.files["run-0000000010"] = std::string(journal::kJournalHeader).substr(0, 4);
    store.files["run-0000000011"] = testsupport::JournalStart();
    store.files["run-0000000001"] =
        Bytes({Rename(any, "/d/a.txt", "/d/a.csv"), Mark(RecordKind::End)});
    // "notes" does not follow the run- naming, and the result shows it is ignored despite its good
    // content.
    store.files["notes"] = Bytes({Rename(any, "/d/x.txt", "/d/x.csv"), Mark(RecordKind::End)});
    const std::optional<rename::LastRun> run = rename::FindLastRun(store);
    QVERIFY(run);
    // Only run 1 is left, the lowest number, because every newer journal is undone, empty,
    // unreadable or has nothing left to put back.
    QCOMPARE(run->name, std::string("run-0000000001"));
    QCOMPARE(run->toPutBack.size(), std::size_t{1});
  }

  // How the run is named: when (the year only when it is not this one),
  // and where, the home folder as "~".
  void theRunIsNamedByWhenAndWhere_data() {
    // paths are the journal's old paths, lastYear moves the start back a year, and named is the
    // text TheRun must produce.
    QTest::addColumn<std::vector<std::string>>("paths");
    QTest::addColumn<bool>("lastYear");
    QTest::addColumn<std::string>("named");
    QTest::newRow("one-folder/under-home")
        << std::vector<std::string>{"/home/ana/photos/a.txt", "/home/ana/photos/b.txt"} << false
        << std::string("the run of 13 Dec 21:04 in ~/photos");
    QTest::newRow("one-folder/last-year") << std::vector<std::string>{"/srv/a.txt"} << true
                                          << std::string("the run of 13 Dec 2025 21:04 in /srv");
    QTest::newRow("a-tree/its-top")
        << std::vector<std::string>{"/home/ana/photos/2024/a.txt", "/home/ana/photos/2025/b.txt",
                                    "/home/ana/photos/c.txt"}
        << false << std::string("the run of 13 Dec 21:04 in ~/photos");
    QTest::newRow("apart/first-and-more")
        << std::vector<std::string>{"/srv/a.txt", "/opt/b.txt", "/opt/c.txt", "/tmp/x/d.txt"}
        << false << std::string("the run of 13 Dec 21:04 in /srv and 2 more folders");
    QTest::newRow("home/itself") << std::vector<std::string>{"/home/ana/a.txt"} << false
                                 << std::string("the run of 13 Dec 21:04 in ~");
    // A home folder is matched only as a whole path part, so a sibling whose name starts with the
    // same letters is shown in full.
    QTest::newRow("home/a-sibling-spelt-alike")
        << std::vector<std::string>{"/home/anabel/a.txt"} << false
        << std::string("the run of 13 Dec 21:04 in /home/anabel");
  }
  void theRunIsNamedByWhenAndWhere() {
    QFETCH(std::vector<std::string>, paths);
    QFETCH(bool, lastYear);
    QFETCH(std::string, named);
    // TZ is saved, and whether it was set at all, so it can be restored; the test forces UTC so
    // the times printed do not depend on the machine.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "UTC");
    ::tzset();
    journal::Journal journal;
    // 13 Dec 2026 21:04:30 UTC, and a year before.
    const std::int64_t when = 1'797'195'870;
    // The journal keeps the start in nanoseconds; 365 days back puts it in the year before "now".
    journal.run.started = (lastYear ? when - 365 * 86400 : when) * 1'000'000'000;
    for (const std::string& path : paths) {
      journal::JournalEntry entry;
      entry.oldPath = path;
      journal.entries.push_back(entry);
    }
    // Now is passed as an hour after the start, so the year is left out only when the two fall in
    // the same year.
    const std::string told = rename::TheRun(journal, "/home/ana", when + 3600);
    // TZ is restored before the comparison, so a failing QCOMPARE does not leave UTC set for later
    // tests.
    if (hadZone) {
      qputenv("TZ", zone);
    } else {
      qunsetenv("TZ");
    }
    ::tzset();
    QCOMPARE(told, named);
  }

  // The window's command, over fakes.
  void windowUndoAsksShowsProgressAndReports() {
    fakes::FakeServices fake;
    fakes::FakeJournalStore& store = fake.journals;
    {
      Runner runner(fake.files, store);
      for (const char* name : {"/d/a.txt", "/d/b.txt", "/d/c.txt"}) fake.files.AddFile(name);
      runner.Run({"/d/a.txt", "/d/b.txt", "/d/c.txt"}, "csv");
    }
    // A new b.txt takes b's old name, so one of the three files cannot go back.
    fake.files.AddFile("/d/b.txt");  // taken again since
    rename::UndoLastRun undo(fake.services, fake.files, store);
    // Marking the store's first journal busy makes the first Start stop with a message box, before
    // any question is asked.
    store.busy.insert(store.files.begin()->first);
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.messages.front().text,
             std::string("A run is still going; undo it when it ends."));
    fake.dialogs.messages.clear();
    store.busy.clear();
    std::vector<std::tuple<double, std::string, int>> shown;
    // A snapshot of progress value, text and pointer is taken at each yield, one per file undone.
    fake.eventLoop.onYield = [&](std::size_t) {
      shown.emplace_back(fake.progressBar.value, fake.progressBar.text, fake.pointer.value);
    };

    // Answering No must leave every file where it is and show no progress.
    fake.dialogs.messageAnswers = {platform::MessageAnswer::No};
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    const fakes::FakeDialogs::Message question = fake.dialogs.messages.front();
    const journal::Journal journal = journal::ReadJournal(store.files.begin()->second);
    QCOMPARE(question.text,
             "Undo " + rename::TheRun(journal, rename::HomeFolder()) + ": 3 files go back?");
    // The question shows where the run was, so TheRun must name /d.
    QVERIFY(question.text.find(" in /d: ") != std::string::npos);
    QCOMPARE(question.title, std::string("Tessaline"));
    QCOMPARE(question.buttons, platform::MessageButtons::YesNo);
    QVERIFY(fake.files.IsFile("/d/a.csv"));
    QVERIFY(shown.empty());

    fake.dialogs.messages.clear();
    fake.dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    // This time the answer is Yes, so undo goes ahead.
    undo.Start();
    // Three files give 33.3, 66.7 and 100 percent, in the order c, b, a, the reverse of the run.
    // The pointer still shows its default at the first yield and the wait pointer after that.
    const std::vector<std::tuple<double, std::string, int>> expected{
        {1.0 / 3 * 100, "Undoing: c.csv", platform::kPointerDefault},
        {2.0 / 3 * 100, "Undoing: b.csv", platform::kPointerWait},
        {100.0, "Undoing: a.csv", platform::kPointerWait}};
    QCOMPARE(shown, expected);
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    // The messages are, in order, the question, b's error report, and "Done."
    QCOMPARE(
        texts,
        (std::vector<std::string>{
            question.text,
            fakes::FakeServices::Report("/d/b.txt: taken by another file; /d/b.csv stays as it is",
                                        "in Brackwater2021/08/31.Form1.UndoLastRun ", 208),
            "Done."}));
    QCOMPARE(fake.dialogs.messages.back().title, std::string("Tessaline"));
    QVERIFY(fake.files.IsFile("/d/a.txt"));
    // b stays at b.csv because its old name is taken; a and c went back.
    QVERIFY(fake.files.IsFile("/d/b.csv"));
    QVERIFY(fake.files.IsFile("/d/c.txt"));
    // Once undo ends, the progress bar and pointer are back to their idle state.
    QCOMPARE(fake.progressBar.value, 0.0);
    QCOMPARE(fake.progressBar.text, std::string("Progress Bar"));
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);

    // One file could not go back, so the run is still the one offered, for
    // that one file.
    fake.dialogs.messages.clear();
    // Answering No here only reads the question, which counts the one file still to go back.
    fake.dialogs.messageAnswers = {platform::MessageAnswer::No};
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QVERIFY(fake.dialogs.messages.front().text.ends_with(": 1 file goes back?"));
  }

  // The window's undo of a damaged journal: what stands before the damage
  // goes back, the damage is told instead of "Done.", and the run is not
  // marked undone.
  void windowUndoTellsTheDamage() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/d");
    fake.files.AddFile("/d/a.csv");
    fakes::FakeJournalStore store;
    // One good record with no End mark, followed by bytes that are no record.
    const std::string bytes =
        Bytes({Rename(RecordOf(fake.files, "/d/a.csv"), "/d/a.txt", "/d/a.csv")}) + "garbage";
    store.files["run-0000000001"] = bytes;
    rename::UndoLastRun undo(fake.services, fake.files, store);
    fake.dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    undo.Start();
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    // Two messages: the question, then the damage text in place of "Done."
    QCOMPARE(texts.size(), std::size_t{2});
    QVERIFY(texts[0].ends_with(" in /d: 1 file goes back?"));
    QCOMPARE(texts[1], rename::DamagedText(store.Location() + "/run-0000000001", 1));
    // The record before the damage was obeyed: a.csv went back to a.txt.
    QVERIFY(fake.files.IsFile("/d/a.txt"));
    // The journal's bytes are unchanged, so no undone mark or outcome was written to a damaged
    // journal.
    QCOMPARE(store.files.at("run-0000000001"), bytes);
  }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "test_undo.moc"
