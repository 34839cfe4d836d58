#include <sys/stat.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <sstream>

#include "fakes/fake_journal_store.h"
#include "fakes/fake_services.h"
#include "journal/journal_format.h"
#include "journal/journaling_file_system.h"
#include "journal/undo.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "rename/rename_run.h"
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

template <class Disk>
Console Undo(platform::JournalStore& store, Disk& files) {
  std::ostringstream out;
  std::ostringstream errors;
  Console console;
  console.status = journal::UndoLastRunOnConsole(store, files, files, out, errors);
  console.out = out.str();
  console.errors = errors.str();
  return console;
}

std::string Bytes(std::initializer_list<std::string> records) {
  std::string bytes(journal::kJournalHeader);
  for (const std::string& record : records) bytes += record;
  return bytes;
}

std::string Rename(const std::string& from, const std::string& to) {
  return testsupport::RenameRecord(from, to);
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
    const std::vector<std::string> journals = store.List();
    QCOMPARE(journals.size(), std::size_t{1});
    QCOMPARE(ModeOf(StateFolder()), mode_t{0700});
    QCOMPARE(ModeOf(StateFolder() + "/" + journals.front()), mode_t{0600});
    // Closed whole: nothing but records, the last one the end.
    const std::string bytes = store.Read(journals.front());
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
    QVERIFY(journal::ReadJournal(store.Read(journals.front())).undone);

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
  // ends up.
  void putsBackWhatTheDiskShows_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("status");

    const std::string ab = Rename("/d/a.txt", "/d/a.csv");
    const std::string cd = Rename("/d/c.txt", "/d/c.csv");
    const std::string temp = Temporary("/d/c.txt.tessaline-case-1");
    const std::string end = Mark(RecordKind::End);
    const auto list = [](std::initializer_list<const char*> names) {
      QStringList out;
      for (const char* name : names) out << QString::fromUtf8(name);
      return out;
    };

    QTest::newRow("finished/both-renamed") << Bytes({ab, cd, end}) << list({"/d/a.csv", "/d/c.csv"})
                                           << list({"/d/a.txt", "/d/c.txt"}) << 0;
    QTest::newRow("finished/failed-rename-is-left-alone")
        << Bytes({ab, Mark(RecordKind::Failed), cd, end})
        << list({"/d/a.txt", "/d/a.csv", "/d/c.csv"}) << list({"/d/a.csv", "/d/a.txt", "/d/c.txt"})
        << 0;
    QTest::newRow("finished/undo-cut-short-before")
        << Bytes({ab, cd, end}) << list({"/d/a.csv", "/d/c.txt"}) << list({"/d/a.txt", "/d/c.txt"})
        << 0;
    QTest::newRow("finished/renamed-file-gone")
        << Bytes({ab, cd, end}) << list({"/d/a.csv"}) << list({"/d/a.txt"}) << 1;
    QTest::newRow("killed/last-rename-made")
        << Bytes({ab, cd}) << list({"/d/a.csv", "/d/c.csv"}) << list({"/d/a.txt", "/d/c.txt"}) << 0;
    QTest::newRow("killed/last-rename-not-made")
        << Bytes({ab, cd}) << list({"/d/a.csv", "/d/c.txt"}) << list({"/d/a.txt", "/d/c.txt"}) << 0;
    QTest::newRow("killed/last-rename-refused-by-a-file")
        << Bytes({ab, cd}) << list({"/d/a.csv", "/d/c.txt", "/d/c.csv"})
        << list({"/d/a.txt", "/d/c.csv", "/d/c.txt"}) << 0;
    QTest::newRow("killed/torn-record-after-last")
        << Bytes({ab, cd.substr(0, 7)}) << list({"/d/a.csv", "/d/c.txt"})
        << list({"/d/a.txt", "/d/c.txt"}) << 0;
    QTest::newRow("killed/between-case-steps")
        << Bytes({ab, cd, temp}) << list({"/d/a.csv", "/d/c.txt.tessaline-case-1"})
        << list({"/d/a.txt", "/d/c.txt"}) << 0;
    QTest::newRow("killed/before-first-case-step")
        << Bytes({ab, cd, temp}) << list({"/d/a.csv", "/d/c.txt"}) << list({"/d/a.txt", "/d/c.txt"})
        << 0;
    QTest::newRow("finished/left-under-temporary-name")
        << Bytes({ab, cd, temp, Mark(RecordKind::Failed), end})
        << list({"/d/a.csv", "/d/c.txt.tessaline-case-1"}) << list({"/d/a.txt", "/d/c.txt"}) << 0;
  }
  void putsBackWhatTheDiskShows() {
    QFETCH(std::string, bytes);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(int, status);
    fakes::FakeFileSystem files;
    files.AddFolder("/d");
    for (const QString& path : before) files.AddFile(path.toStdString());
    fakes::FakeJournalStore store;
    store.files["run-0000000001"] = bytes;

    const Console console = Undo(store, files);
    QCOMPARE(console.status, status);
    QStringList left;
    for (const std::string& name : files.Children("/d"))
      left << QString::fromStdString("/d/" + name);
    left.sort();
    QCOMPARE(left, after);
    // Marked where it can be read, even behind a torn record.
    QVERIFY(journal::ReadJournal(store.files.at("run-0000000001")).undone);
  }

  void onlyTheNewestRunNotUndoneIsOffered() {
    fakes::FakeJournalStore store;
    store.files["run-0000000002"] =
        Bytes({Rename("/d/b.txt", "/d/b.csv"), Mark(RecordKind::End), Mark(RecordKind::Undone)});
    store.files["run-0000000003"] =
        Bytes({Rename("/d/c.txt", "/d/c.csv"), Mark(RecordKind::Failed), Mark(RecordKind::End)});
    store.files["run-0000000010"] = std::string(journal::kJournalHeader).substr(0, 4);
    store.files["run-0000000001"] = Bytes({Rename("/d/a.txt", "/d/a.csv"), Mark(RecordKind::End)});
    store.files["notes"] = Bytes({Rename("/d/x.txt", "/d/x.csv"), Mark(RecordKind::End)});
    const std::optional<journal::LastRun> run = journal::FindLastRun(store);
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

    fake.dialogs.messages.clear();
    undo.Start();
    QCOMPARE(fake.dialogs.messages.size(), std::size_t{1});
    QCOMPARE(fake.dialogs.messages.front().text, std::string("There is no run to undo."));
    QCOMPARE(fake.dialogs.messages.front().buttons, platform::MessageButtons::Ok);
  }

  void oneFileIsSaidSo() {
    QCOMPARE(rename::UndoQuestion(1),
             std::string("Undo the last run? 1 file goes back to its old name."));
  }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "test_undo.moc"
