#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <random>
#include <sstream>

#include "console/undo_command.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "support/test_files.h"

using namespace tessaline;

namespace {
constexpr std::size_t kFiles = 20000;

// A folder of files f-1.txt to f-<count>.txt, a journal folder beside it,
// and the driver renaming them in a process of its own.
struct DriverRun {
  QTemporaryDir folder;
  std::string files = testsupport::PathBytes(folder.filePath(QStringLiteral("files")));
  std::string journals = testsupport::PathBytes(folder.filePath(QStringLiteral("journal")));
  QProcess driver;

  // Makes the files and starts the driver; true once it is at `row`.
  bool StartAt(std::size_t count, std::size_t row, bool wait) {
    if (!folder.isValid() || !QDir().mkpath(QString::fromStdString(files))) return false;
    for (std::size_t i = 1; i <= count; ++i) {
      const std::string path = files + "/f-" + std::to_string(i) + ".txt";
      const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0644);
      if (fd < 0) return false;
      ::close(fd);
    }
    driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QString::fromStdString(journals), QString::fromStdString(files),
                          QString::number(count), QString::number(row)};
    if (wait) arguments << QStringLiteral("wait");
    driver.start(QStringLiteral(JOURNAL_KILL_DRIVER), arguments);
    if (!driver.waitForStarted()) return false;
    while (!driver.canReadLine()) {
      if (!driver.waitForReadyRead(60000)) return false;
    }
    return driver.readLine() == QByteArray("renaming\n");
  }
};
}  // namespace

// A run killed with SIGKILL at some moment of its work, then undone: every
// file is back under its old name.
class TestJournalKill : public QObject {
  Q_OBJECT

 private slots:
  void everyFileGoesBackAfterAKill_data() {
    QTest::addColumn<int>("row");
    QTest::newRow("kill/at-the-first-row") << 1;
    QTest::newRow("kill/after-the-first-rename") << 2;
    QTest::newRow("kill/in-the-middle") << 10000;
  }
  void everyFileGoesBackAfterAKill() {
    QFETCH(int, row);
    DriverRun run;
    QVERIFY(run.StartAt(kFiles, static_cast<std::size_t>(row), false));
    QProcess& driver = run.driver;
    const std::string& files = run.files;
    const std::string& journals = run.journals;
    driver.kill();
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitStatus(), QProcess::CrashExit);

    const QStringList renamed =
        QDir(QString::fromStdString(files)).entryList({QStringLiteral("*.csv")}, QDir::Files);
    qInfo("killed with %lld of %zu files renamed", static_cast<long long>(renamed.size()), kFiles);

    platform::posix::PosixFileSystem plain;
    platform::posix::PosixJournalStore store(journals);
    std::ostringstream out;
    std::ostringstream errors;
    const int status = console::UndoLastRunOnConsole(store, plain, out, errors);
    // Killed before its first rename, a run may have left no journal at all.
    if (!renamed.isEmpty()) {
      QCOMPARE(errors.str(), std::string());
      QCOMPARE(status, 0);
    }

    const QStringList left = QDir(QString::fromStdString(files)).entryList(QDir::Files);
    QCOMPARE(left.size(), static_cast<qsizetype>(kFiles));
    for (std::size_t i = 1; i <= kFiles; ++i) {
      const std::string path = files + "/f-" + std::to_string(i) + ".txt";
      if (::access(path.c_str(), F_OK) != 0) QFAIL(("not back: " + path).c_str());
    }
  }

  // The batch killed at random points of its work: before a rename in the
  // middle of a group of records, or half way through the write of a group.
  // Undo then puts every renamed file back and moves nothing else.
  void aBatchKilledAnywhereGoesBackInFull() {
    constexpr std::size_t kCount = 1000;
    std::mt19937 random(20261213);
    for (int round = 0; round < 12; ++round) {
      const bool torn = round % 3 == 2;
      const std::size_t at = torn ? 1 + random() % 5 : 1 + random() % kCount;
      QTemporaryDir folder;
      const std::string files = testsupport::PathBytes(folder.filePath(QStringLiteral("files")));
      const std::string journals =
          testsupport::PathBytes(folder.filePath(QStringLiteral("journal")));
      QVERIFY(QDir().mkpath(QString::fromStdString(files)));
      for (std::size_t i = 1; i <= kCount; ++i) {
        QVERIFY(testsupport::WriteFile(
            QString::fromStdString(files + "/f-" + std::to_string(i) + ".txt")));
      }
      QVERIFY(testsupport::WriteFile(QString::fromStdString(files + "/keep.csv"), "mine"));

      QProcess driver;
      driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      QStringList arguments{QStringLiteral("batch"), QString::fromStdString(journals),
                            QString::fromStdString(files), QString::number(at)};
      if (torn) arguments << QStringLiteral("torn");
      driver.start(QStringLiteral(JOURNAL_KILL_DRIVER), arguments);
      QVERIFY(driver.waitForFinished(60000));
      QCOMPARE(driver.exitStatus(), QProcess::CrashExit);
      const QDir dir(QString::fromStdString(files));
      const qsizetype renamed = dir.entryList({QStringLiteral("f-*.csv")}, QDir::Files).size();
      qInfo("round %d: killed %s %zu, %lld renamed", round, torn ? "in write" : "before rename", at,
            static_cast<long long>(renamed));

      platform::posix::PosixFileSystem plain;
      platform::posix::PosixJournalStore store(journals);
      std::ostringstream out;
      std::ostringstream errors;
      const int status = console::UndoLastRunOnConsole(store, plain, out, errors);
      if (renamed > 0) {
        QCOMPARE(QString::fromStdString(errors.str()), QString());
        QCOMPARE(status, 0);
        // Renames recorded ahead and never made are not counted as gone back.
        const std::string counted = std::to_string(renamed) + " of " + std::to_string(renamed) +
                                    " files went back to their old names";
        QVERIFY2(out.str().find(counted) != std::string::npos, out.str().c_str());
      }
      QCOMPARE(dir.entryList({QStringLiteral("f-*.txt")}, QDir::Files).size(),
               static_cast<qsizetype>(kCount));
      QCOMPARE(dir.entryList(QDir::Files).size(), static_cast<qsizetype>(kCount + 1));
      QCOMPARE(testsupport::ReadAll(dir.filePath(QStringLiteral("keep.csv"))), QByteArray("mine"));
    }
  }

  // A run and an undo at once, in two processes: the undo refuses while the
  // run holds its journal, the run ends normally, and a later undo puts
  // back every file.
  void undoWaitsForARunThatIsStillGoing() {
    constexpr std::size_t kSome = 50;
    DriverRun run;
    QVERIFY(run.StartAt(kSome, 25, true));
    QProcess& driver = run.driver;
    const std::string& files = run.files;
    const std::string& journals = run.journals;

    platform::posix::PosixJournalStore store(journals);
    platform::posix::PosixFileSystem plain;
    std::ostringstream out;
    std::ostringstream errors;
    QCOMPARE(console::UndoLastRunOnConsole(store, plain, out, errors), 1);
    QCOMPARE(errors.str(), std::string("A run is still going; undo it when it ends.\n"));
    const QDir dir(QString::fromStdString(files));
    QCOMPARE(dir.entryList({QStringLiteral("*.csv")}, QDir::Files).size(), 24);

    driver.write("go\n");
    QVERIFY(driver.waitForFinished(60000));
    QCOMPARE(driver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(driver.exitCode(), 0);
    QCOMPARE(dir.entryList({QStringLiteral("*.csv")}, QDir::Files).size(), int{kSome});

    std::ostringstream out2;
    std::ostringstream errors2;
    QCOMPARE(console::UndoLastRunOnConsole(store, plain, out2, errors2), 0);
    QCOMPARE(errors2.str(), std::string());
    QCOMPARE(dir.entryList({QStringLiteral("*.txt")}, QDir::Files).size(), int{kSome});
  }
};

QTEST_GUILESS_MAIN(TestJournalKill)
#include "test_journal_kill.moc"
