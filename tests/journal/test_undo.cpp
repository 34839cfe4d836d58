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
#include "journal/journaling_file_system.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"
#include "rename/undo.h"
#include "rename/undo_last_run.h"
#include "support/journal_records.h"
#include "support/test_files.h"

using namespace tessaline;
using journal::RecordKind;
using testsupport::ReadAll;
using testsupport::WriteFile;

namespace {

// A rename run over any file system and journal store, its dialogs and
// controls faked.
struct Runner {
  fakes::FakeServices fake;
  std::vector<std::string> told;
  journal::JournalingFileSystem files;
  platform::FileSystem& looks;
  platform::Services services = fakes::With(fake.services, looks, files, fake.list);
  rename::RenameRun run{services};

  template <class Disk>
  Runner(Disk& plain, platform::JournalStore& store)
      : files(plain, store, [this](const std::string& message) { told.push_back(message); }),
        looks(plain) {}

  void Run(const std::vector<std::string>& rows, const std::string& extension) {
    fake.list.rows = rows;
    fake.newExtension.text = extension;
    files.BeginRun();
    run.Start();
    files.EndRun();
  }
};

struct Console {
  int status = -1;
  std::string out;
  std::string errors;
};

Console Undo(platform::JournalStore& store, platform::Renamer& files) {
  std::ostringstream out;
  std::ostringstream errors;
  Console console;
  console.status = console::UndoLastRunOnConsole(store, files, out, errors);
  console.out = out.str();
  console.errors = errors.str();
  return console;
}

std::string Bytes(std::initializer_list<std::string> records) {
  std::string bytes(journal::kJournalHeader);
  for (const std::string& record : records) bytes += record;
  return bytes;
}

std::string Rename(platform::FileIdentity file, const std::string& from, const std::string& to) {
  return testsupport::RenameRecord(file, from, to);
}
std::string Mark(RecordKind kind) { return testsupport::MarkRecord(kind); }
std::string Temporary(const std::string& path) { return testsupport::TemporaryRecord(path); }

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT

  QTemporaryDir m_folder;

  QString File(const QByteArray& name) const { return m_folder.filePath(QFile::decodeName(name)); }
  std::string PathOf(const QByteArray& name) const { return testsupport::PathBytes(File(name)); }
  std::string StateFolder() const { return PathOf("state") + "/tessaline-works"; }

 private slots:
  void init() {
    QVERIFY(m_folder.isValid());
    QDir(m_folder.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder.path()));
  }

  void runThenUndoOnRealFiles() {
    const std::vector<QByteArray> names{"a.txt", "b.TXT", "caf\xe9.txt", "two\nlines.txt",
                                        "sub/deep.log"};
    std::vector<std::string> rows;
    for (const QByteArray& name : names) {
      QVERIFY(WriteFile(File(name), "contents of " + name));
      rows.push_back(PathOf(name));
    }
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run(rows, "csv");
    QVERIFY(runner.told.empty());
    for (const QByteArray& name : names) QVERIFY(!QFile::exists(File(name)));
    QCOMPARE(ReadAll(File("caf\xe9.csv")), QByteArray("contents of caf\xe9.txt"));

    // Only the owner may look at what was renamed.
    const std::vector<platform::JournalListing> journals = store.List();
    QCOMPARE(journals.size(), std::size_t{1});
    const std::string name = journals.front().name;
    QCOMPARE(ModeOf(StateFolder()), mode_t{0700});
    QCOMPARE(ModeOf(StateFolder() + "/" + name), mode_t{0600});
    // Closed whole: nothing but records, the last one the end.
    const std::string bytes = store.Open(name)->Bytes();
    const journal::Journal written = journal::ReadJournal(bytes);
    QVERIFY(written.finished);
    QCOMPARE(written.entries.size(), names.size());
    QCOMPARE(written.validLength, bytes.size());

    const Console console = Undo(store, plain);
    QCOMPARE(console.errors, std::string());
    QCOMPARE(console.out, std::string("5 of 5 files went back to their old names.\n"));
    QCOMPARE(console.status, 0);
    for (const QByteArray& name : names) QCOMPARE(ReadAll(File(name)), "contents of " + name);
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files).size(), 4);
    QVERIFY(journal::ReadJournal(store.Open(name)->Bytes()).undone);

    const Console again = Undo(store, plain);
    QCOMPARE(again.status, 1);
    QCOMPARE(again.errors, std::string("There is no run to undo.\n"));
  }

  void oldNameTakenByANewFileIsLeftAloneAndReported() {
    QVERIFY(WriteFile(File("a.txt"), "a"));
    QVERIFY(WriteFile(File("b.txt"), "b"));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("a.txt"), PathOf("b.txt")}, "csv");
    QVERIFY(WriteFile(File("a.txt"), "a newer file"));

    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, PathOf("a.csv") + ": File exists\n");
    QCOMPARE(console.out, std::string("1 of 2 files went back to their old names; 1 could not.\n"));
    QCOMPARE(ReadAll(File("a.txt")), QByteArray("a newer file"));
    QCOMPARE(ReadAll(File("a.csv")), QByteArray("a"));
    QCOMPARE(ReadAll(File("b.txt")), QByteArray("b"));

    // The way back stays: once the name is free, the next undo takes the
    // same run, passes over the file already back and puts back the other.
    QVERIFY(QFile::rename(File("a.txt"), File("mine.txt")));
    const Console again = Undo(store, plain);
    QCOMPARE(again.errors, std::string());
    QCOMPARE(again.status, 0);
    QCOMPARE(ReadAll(File("a.txt")), QByteArray("a"));
    QCOMPARE(ReadAll(File("b.txt")), QByteArray("b"));
  }

  // Another program cuts the journal short while the run writes it: the
  // run goes on and renames every file, and the undo that follows reports
  // the journal damaged rather than trusting what is left.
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
    runner.fake.eventLoop.onYield = [&](std::size_t row) {
      if (row == 3) QCOMPARE(::truncate((StateFolder() + "/run-0000000001").c_str(), 0), 0);
    };
    runner.Run(rows, "csv");
    for (int i = 0; i < 6; ++i) {
      QVERIFY(QFile::exists(File("f" + QByteArray::number(i) + ".csv")));
    }
    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    QVERIFY(console.errors.find("damaged journal") != std::string::npos);
  }

  // Files at the run's names that are not the run's files: a new file, a
  // folder. Undo leaves them where they are.
  void onlyTheRunsOwnFilesGoBack() {
    QVERIFY(WriteFile(File("a.txt"), "a"));
    QVERIFY(WriteFile(File("b.txt"), "b"));
    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(StateFolder());
    Runner runner(plain, store);
    runner.Run({PathOf("a.txt"), PathOf("b.txt")}, "csv");
    QVERIFY(QFile::rename(File("a.csv"), File("moved-away")));
    QVERIFY(WriteFile(File("a.csv"), "someone else's"));
    QVERIFY(QFile::remove(File("b.csv")));
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("b.csv")));

    const Console console = Undo(store, plain);
    QCOMPARE(console.status, 1);
    QCOMPARE(QString::fromStdString(console.errors),
             QString::fromStdString(PathOf("b.csv") + ": not the file this run renamed\n" +
                                    PathOf("a.csv") + ": not the file this run renamed\n"));
    QCOMPARE(ReadAll(File("a.csv")), QByteArray("someone else's"));
    QVERIFY(QFileInfo(File("b.csv")).isDir());
    QVERIFY(!QFile::exists(File("a.txt")) && !QFile::exists(File("b.txt")));
  }

  // A row whose file was moved away before the run, the user's own file at
  // its new name all along, the run killed while it reported the failure:
  // undo leaves the user's file alone.
  void aFailedRenameOfAKilledRunTouchesNothing() {
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    files.AddFile("/d/a.log");
    fakes::FakeJournalStore store;
    Runner runner(files, store);
    runner.fake.list.rows = {"/d/a.txt"};
    runner.fake.newExtension.text = "log";
    runner.files.BeginRun();
    runner.run.Start();  // no EndRun: killed
    const Console console = Undo(store, files);
    QVERIFY(files.IsFile("/d/a.log"));
    QVERIFY(!files.Exists("/d/a.txt"));
    QCOMPARE(console.errors, std::string("There is no run to undo.\n"));
  }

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
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.txt")});
  }

  // What the journal says and what is on the disk, against where each file
  // ends up. "A" is the file the run renamed from a.txt to a.csv, "C" the
  // one from c.txt to c.csv, "x" a file of the user's that no run touched.
  void putsBackWhatTheDiskShows() {
    struct Case {
      const char* name;
      std::vector<std::string> records;  // "ab", "cd", "temp", "F", "E", or raw bytes
      std::vector<std::pair<std::string, char>> before;
      std::vector<std::pair<std::string, char>> after;
      int status;
      bool marked;
    };
    const std::vector<Case> cases{
        {"finished/both-renamed",
         {"ab", "cd", "E"},
         {{"a.csv", 'A'}, {"c.csv", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"finished/failed-rename-is-left-alone",
         {"ab", "F", "cd", "E"},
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
         false},
        {"finished/another-file-at-the-new-name",
         {"ab", "cd", "E"},
         {{"a.csv", 'x'}, {"c.csv", 'C'}},
         {{"a.csv", 'x'}, {"c.txt", 'C'}},
         1,
         false},
        {"killed/last-rename-made",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.csv", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/last-rename-not-made",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/last-rename-refused-by-a-file",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.txt", 'C'}, {"c.csv", 'x'}},
         {{"a.txt", 'A'}, {"c.csv", 'x'}, {"c.txt", 'C'}},
         0,
         true},
        {"killed/last-file-gone-its-new-name-the-users",
         {"ab", "cd"},
         {{"a.csv", 'A'}, {"c.csv", 'x'}},
         {{"a.txt", 'A'}, {"c.csv", 'x'}},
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
         0,
         true},
        {"finished/left-under-temporary-name",
         {"ab", "cd", "temp", "F", "E"},
         {{"a.csv", 'A'}, {"c.txt.tessaline-case-1", 'C'}},
         {{"a.txt", 'A'}, {"c.txt", 'C'}},
         0,
         true},
    };
    for (const Case& c : cases) {
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      std::map<char, platform::FileIdentity> ids;
      for (const auto& [name, who] : c.before) {
        files.AddFile("/d/" + name);
        ids[who] = files.Identify("/d/" + name);
      }
      for (const char who : {'A', 'C'}) {
        if (!ids.count(who)) ids[who] = {1, 1000u + static_cast<unsigned>(who)};
      }
      std::string bytes(journal::kJournalHeader);
      for (const std::string& record : c.records) {
        if (record == "ab") bytes += Rename(ids['A'], "/d/a.txt", "/d/a.csv");
        if (record == "cd") bytes += Rename(ids['C'], "/d/c.txt", "/d/c.csv");
        if (record == "temp") bytes += Temporary("/d/c.txt.tessaline-case-1");
        if (record == "F") bytes += Mark(RecordKind::Failed);
        if (record == "E") bytes += Mark(RecordKind::End);
      }
      fakes::FakeJournalStore store;
      store.files["run-0000000001"] = bytes;

      const Console console = Undo(store, files);
      QVERIFY2(console.status == c.status, c.name);
      std::vector<std::pair<std::string, char>> left;
      for (const std::string& name : files.Children("/d")) {
        const platform::FileIdentity id = files.Identify("/d/" + name);
        char who = '?';
        for (const auto& [tag, known] : ids) {
          if (known == id) who = tag;
        }
        left.emplace_back(name, who);
      }
      std::sort(left.begin(), left.end());
      std::vector<std::pair<std::string, char>> after = c.after;
      std::sort(after.begin(), after.end());
      QVERIFY2(left == after, c.name);
      QVERIFY2(journal::ReadJournal(store.files.at("run-0000000001")).undone == c.marked, c.name);
    }
  }

  // Journals that are damaged or hold what no run writes: the records
  // before the fault go back, nothing at or after it is obeyed, the damage
  // is told, and the run is not marked undone.
  void damagedOrForgedJournalsAreToldNotObeyed() {
    struct Case {
      const char* name;
      std::string forged;  // the second record, or bytes standing for it
      std::size_t readable;
    };
    const platform::FileIdentity c{1, 999};
    const std::string cd = Rename(c, "/d/c.txt", "/d/c.csv");
    std::string flipped = cd;
    flipped[cd.size() / 2] ^= 0x01;
    const std::vector<Case> cases{
        {"forged/another-folder", Rename(c, "/d/c.txt", "/e/c.csv"), 1},
        {"forged/dot-dot", Rename(c, "/d/c.txt", "/d/../c.csv"), 1},
        {"forged/another-stem", Rename(c, "/d/c.txt", "/d/authorized_keys"), 1},
        {"forged/relative", Rename(c, "d/c.txt", "d/c.csv"), 1},
        {"forged/no-change", Rename(c, "/d/c.txt", "/d/c.txt"), 1},
        {"forged/temporary-of-another-name",
         cd + Temporary("/d/x.tessaline-case-1") + Mark(RecordKind::End), 1},
        {"damaged/bit-flip", flipped + Mark(RecordKind::End), 1},
        {"damaged/cut-record", cd.substr(0, cd.size() - 3), 1},
        {"damaged/zeros-after", cd + std::string(16, '\0'), 2},
    };
    for (const Case& test : cases) {
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      files.AddFolder("/e");
      files.AddFile("/d/a.csv");
      files.AddFile("/d/c.csv");
      files.AddFile("/d/authorized_keys");
      files.AddFile("/e/c.csv");
      const platform::FileIdentity a = files.Identify("/d/a.csv");
      fakes::FakeJournalStore store;
      store.files["run-0000000002"] =
          std::string(journal::kJournalHeader) + Rename(a, "/d/a.txt", "/d/a.csv") + test.forged;
      const std::string older = std::string(journal::kJournalHeader) +
                                Rename(a, "/d/old.txt", "/d/old.csv") + Mark(RecordKind::End);
      store.files["run-0000000001"] = older;

      const Console console = Undo(store, files);
      QVERIFY2(console.status == 1, test.name);
      QVERIFY2(console.errors == store.Location() + "/run-0000000002: damaged journal, " +
                                     std::to_string(test.readable) +
                                     (test.readable == 1 ? " record" : " records") + " readable\n",
               console.errors.c_str());
      QVERIFY2(files.IsFile("/d/a.txt"), test.name);
      for (const char* untouched : {"/d/c.csv", "/d/authorized_keys", "/e/c.csv"}) {
        QVERIFY2(files.IsFile(untouched), test.name);
      }
      QVERIFY2(!journal::ReadJournal(store.files.at("run-0000000002")).undone, test.name);
      QVERIFY2(store.files.at("run-0000000001") == older, test.name);
    }
  }

  void refusesWhatItCannotUndoSafely() {
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    files.AddFile("/d/a.csv");
    fakes::FakeJournalStore store;
    store.files["run-0000000001"] =
        Bytes({Rename(files.Identify("/d/a.csv"), "/d/a.txt", "/d/a.csv"), Mark(RecordKind::End)});

    store.files["run-0000000002"] = "TSLJRNL1 an earlier version's journal";
    Console console = Undo(store, files);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, store.Location() +
                                 "/run-0000000002: made by an earlier version of Tessaline Works; "
                                 "it cannot be undone safely\n");
    QVERIFY(files.IsFile("/d/a.csv"));

    store.files.erase("run-0000000002");
    store.busy.insert("run-0000000001");
    console = Undo(store, files);
    QCOMPARE(console.status, 1);
    QCOMPARE(console.errors, std::string("A run is still going; undo it when it ends.\n"));
    QVERIFY(files.IsFile("/d/a.csv"));
  }

  // A folder deeper than the kernel takes a path to: the run renames there
  // and undo puts the file back.
  void pathsLongerThanTheKernelTakesGoBack() {
    const std::string root = PathOf("deep");
    QVERIFY(QDir().mkpath(QString::fromStdString(root)));
    int folder = ::open(root.c_str(), O_PATH | O_DIRECTORY);
    QVERIFY(folder >= 0);
    std::string path = root;
    const std::string step(200, 's');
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
    journal::JournalingFileSystem journaling(plain, store,
                                             [](const std::string& told) { QFAIL(told.c_str()); });
    journaling.BeginRun();
    journaling.Rename(path + "/a.txt", path + "/a.csv", {});
    journaling.EndRun();
    struct stat info {};
    QCOMPARE(::fstatat(folder, "a.csv", &info, 0), 0);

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
           QCOMPARE(::mkfifo((folder + "/run-0000000002").c_str(), 0600), 0);
         }},
        {"newer/link-to-a-device", false,
         [](const std::string& folder, const std::string&) {
           QCOMPARE(::symlink("/dev/zero", (folder + "/run-0000000002").c_str()), 0);
         }},
        {"newer/too-large", false,
         [](const std::string& folder, const std::string&) {
           const std::string path = folder + "/run-0000000002";
           const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0600);
           QVERIFY(fd >= 0);
           QCOMPARE(::ftruncate(fd, (off_t{1} << 30) + 1), 0);
           ::close(fd);
         }},
    };
    for (const Case& test : cases) {
      if (test.needsRoot && ::geteuid() != 0) continue;
      init();
      QVERIFY(WriteFile(File("a.txt"), "a"));
      platform::posix::PosixFileSystem plain;
      platform::posix::PosixJournalStore store(StateFolder());
      Runner runner(plain, store);
      runner.Run({PathOf("a.txt")}, "csv");
      QVERIFY(QFile::exists(File("a.csv")));
      const std::string journal = StateFolder() + "/run-0000000001";
      test.spoil(StateFolder(), journal);

      const Console console = Undo(store, plain);
      QVERIFY2(console.status == 1, test.name);
      QVERIFY2(console.errors.find(StateFolder()) != std::string::npos, console.errors.c_str());
      QVERIFY2(console.errors.find("does not use journals it cannot trust") != std::string::npos,
               console.errors.c_str());
      QVERIFY2(QFile::exists(File("a.csv")) && !QFile::exists(File("a.txt")), test.name);
    }
  }

  // Journals mutated at random, many times over: reading never fails or
  // runs away, and undo never moves a file no record names.
  void randomlyMutatedJournalsMoveNothingElse() {
    std::mt19937 random(20261213);
    fakes::FakeFileSystem model;
    model.AddFolder("/d");
    std::string journalBytes(journal::kJournalHeader);
    std::string previous;
    for (int i = 0; i < 12; ++i) {
      const std::string from = "/d/f" + std::to_string(i) + ".txt";
      const std::string to = "/d/f" + std::to_string(i) + ".csv";
      const platform::FileIdentity id{1, 500u + static_cast<unsigned>(i), 0};
      if (previous.empty()) {
        journal::AppendRename(journalBytes, id, from, to);
      } else {
        journal::AppendRenameAfter(journalBytes, id, previous, from, to);
      }
      previous = from;
      if (i == 5) journal::AppendMark(journalBytes, RecordKind::Failed);
    }
    journal::AppendMark(journalBytes, RecordKind::End);

    for (int round = 0; round < 3000; ++round) {
      std::string bytes = journalBytes;
      const int mutations = 1 + static_cast<int>(random() % 4);
      for (int m = 0; m < mutations && !bytes.empty(); ++m) {
        const std::size_t at = random() % bytes.size();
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
      const journal::Journal read = journal::ReadJournal(bytes);
      QVERIFY(read.validLength <= bytes.size());
      QVERIFY(read.entries.size() <= read.records);

      // Every file on the disk is a bystander: none is the file a record
      // names by identity, so none may move.
      fakes::FakeFileSystem files;
      files.AddFolder("/d");
      for (const char* name : {"/d/f1.csv", "/d/f2.txt", "/d/keys", "/d/f3.txt.tessaline-case-1"}) {
        files.AddFile(name);
      }
      fakes::FakeJournalStore store;
      store.files["run-0000000001"] = bytes;
      Undo(store, files);
      QCOMPARE(files.Children("/d").size(), std::size_t{4});
      for (const char* name : {"/d/f1.csv", "/d/f2.txt", "/d/keys", "/d/f3.txt.tessaline-case-1"}) {
        QVERIFY(files.IsFile(name));
      }
    }
  }

  void onlyTheNewestRunNotUndoneIsOffered() {
    fakes::FakeJournalStore store;
    const platform::FileIdentity any{1, 1};
    store.files["run-0000000002"] = Bytes(
        {Rename(any, "/d/b.txt", "/d/b.csv"), Mark(RecordKind::End), Mark(RecordKind::Undone)});
    store.files["run-0000000003"] = Bytes(
        {Rename(any, "/d/c.txt", "/d/c.csv"), Mark(RecordKind::Failed), Mark(RecordKind::End)});
    store.files["run-0000000010"] = std::string(journal::kJournalHeader).substr(0, 4);
    store.files["run-0000000001"] =
        Bytes({Rename(any, "/d/a.txt", "/d/a.csv"), Mark(RecordKind::End)});
    store.files["notes"] = Bytes({Rename(any, "/d/x.txt", "/d/x.csv"), Mark(RecordKind::End)});
    const std::optional<rename::LastRun> run = rename::FindLastRun(store);
    QVERIFY(run);
    QCOMPARE(run->name, std::string("run-0000000001"));
    QCOMPARE(run->toPutBack.size(), std::size_t{1});
  }

  // The window's command, over fakes.
  void windowUndoAsksShowsProgressAndReports() {
    fakes::FakeServices fake;
    fakes::FakeJournalStore store;
    {
      Runner runner(fake.files, store);
      for (const char* name : {"/d/a.txt", "/d/b.txt", "/d/c.txt"}) fake.files.AddFile(name);
      runner.Run({"/d/a.txt", "/d/b.txt", "/d/c.txt"}, "csv");
    }
    fake.files.AddFile("/d/b.txt");  // taken again since
    rename::UndoLastRun undo(fake.services, fake.files, store);
    store.busy.insert(store.files.begin()->first);
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.messages.front().text,
             std::string("A run is still going; undo it when it ends."));
    fake.dialogs.messages.clear();
    store.busy.clear();
    std::vector<std::tuple<double, std::string, int>> shown;
    fake.eventLoop.onYield = [&](std::size_t) {
      shown.emplace_back(fake.progressBar.value, fake.progressBar.text, fake.pointer.value);
    };

    fake.dialogs.messageAnswers = {platform::MessageAnswer::No};
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    const fakes::FakeDialogs::Message question = fake.dialogs.messages.front();
    QCOMPARE(question.text, std::string("Undo the last run? 3 files go back to their old names."));
    QCOMPARE(question.title, std::string("Tessaline"));
    QCOMPARE(question.buttons, platform::MessageButtons::YesNo);
    QVERIFY(fake.files.IsFile("/d/a.csv"));
    QVERIFY(shown.empty());

    fake.dialogs.messages.clear();
    fake.dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    undo.Start();
    const std::vector<std::tuple<double, std::string, int>> expected{
        {1.0 / 3 * 100, "Undoing: c.csv", platform::kPointerDefault},
        {2.0 / 3 * 100, "Undoing: b.csv", platform::kPointerWait},
        {100.0, "Undoing: a.csv", platform::kPointerWait}};
    QCOMPARE(shown, expected);
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    QCOMPARE(texts, (std::vector<std::string>{
                        question.text,
                        fakes::FakeServices::Report(
                            "File exists", "in Brackwater2021/08/31.Form1.UndoLastRun ", 208),
                        "Done."}));
    QCOMPARE(fake.dialogs.messages.back().title, std::string("Tessaline"));
    QVERIFY(fake.files.IsFile("/d/a.txt"));
    QVERIFY(fake.files.IsFile("/d/b.csv"));
    QVERIFY(fake.files.IsFile("/d/c.txt"));
    QCOMPARE(fake.progressBar.value, 0.0);
    QCOMPARE(fake.progressBar.text, std::string("Progress Bar"));
    QCOMPARE(fake.pointer.value, platform::kPointerDefault);

    // One file could not go back, so the run is still the one offered.
    fake.dialogs.messages.clear();
    fake.dialogs.messageAnswers = {platform::MessageAnswer::No};
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.messages.front().text, question.text);
  }

  // The window's undo of a damaged journal: what stands before the damage
  // goes back, the damage is told instead of "Done.", and the run is not
  // marked undone.
  void windowUndoTellsTheDamage() {
    fakes::FakeServices fake;
    fake.files.AddFolder("/d");
    fake.files.AddFile("/d/a.csv");
    fakes::FakeJournalStore store;
    const std::string bytes =
        Bytes({Rename(fake.files.Identify("/d/a.csv"), "/d/a.txt", "/d/a.csv")}) + "garbage";
    store.files["run-0000000001"] = bytes;
    rename::UndoLastRun undo(fake.services, fake.files, store);
    fake.dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    undo.Start();
    std::vector<std::string> texts;
    for (const auto& message : fake.dialogs.messages) texts.push_back(message.text);
    QCOMPARE(texts, (std::vector<std::string>{
                        "Undo the last run? 1 file goes back to its old name.",
                        store.Location() + "/run-0000000001: damaged journal, 1 record readable"}));
    QVERIFY(fake.files.IsFile("/d/a.txt"));
    QCOMPARE(store.files.at("run-0000000001"), bytes);
  }

  void oneFileIsSaidSo() {
    QCOMPARE(rename::UndoQuestion(1),
             std::string("Undo the last run? 1 file goes back to its old name."));
  }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "test_undo.moc"
