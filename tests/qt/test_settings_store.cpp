#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "platform/failure.h"
#include "platform/qt/qt_settings_store.h"
#include "support/process_settings.h"
#include "support/test_files.h"

using namespace tessaline;
using platform::qt::QtSettingsStore;
using testsupport::ReadAll;
using testsupport::WriteFile;
using namespace std::chrono_literals;

namespace {

// The failure of a call that must fail, or a test failure saying it did not.
template <class F>
std::string FailureOf(F&& call) {
  try {
    call();
  } catch (const platform::Failure& failure) {
    return failure.Description();
  }
  return "<no failure>";
}

// A tiny file system of the test's own, mounted in a mount namespace of the
// test process alone, so nothing outside the process ever sees it. Only a
// privileged user may do this; the test skips otherwise.
class TinyFileSystem {
 public:
  explicit TinyFileSystem(const QString& mountPoint) : m_mountPoint(QFile::encodeName(mountPoint)) {
    QDir().mkpath(mountPoint);
    if (::unshare(CLONE_NEWNS) != 0) return;
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    m_mounted = ::mount("tmpfs", m_mountPoint.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TinyFileSystem() {
    if (m_mounted) ::umount2(m_mountPoint.constData(), MNT_DETACH);
  }
  TinyFileSystem(const TinyFileSystem&) = delete;
  TinyFileSystem& operator=(const TinyFileSystem&) = delete;

  bool Mounted() const { return m_mounted; }

 private:
  QByteArray m_mountPoint;
  bool m_mounted = false;
};

// Writes into the file until the file system has no room left.
bool FillUp(const QString& path) {
  QFile filler(path);
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
  const QByteArray block(1024, 'x');
  while (filler.write(block) == block.size()) {
  }
  return filler.error() != QFileDevice::NoError;
}

}  // namespace

class TestSettingsStore : public QObject {
  Q_OBJECT

  QString File(const QTemporaryDir& dir) const {
    return dir.filePath(QStringLiteral("cfg/Quenlark.ini"));
  }
  static QString Section() { return QStringLiteral("Tessaline Works"); }

 private slots:
  void absentAndEmptyDiffer() {
    QTemporaryDir dir;
    QtSettingsStore store(File(dir), Section());
    QCOMPARE(store.Read("New Extension"), std::nullopt);
    QCOMPARE(platform::ReadSetting(store, "Extension", "*"), std::string("*"));
    store.Write("Extension", "");
    QCOMPARE(store.Read("Extension"), std::optional<std::string>(""));
    QCOMPARE(platform::ReadSetting(store, "Extension", "*"), std::string());
  }

  void valuesSurviveARestartExactly_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("spaces") << "  csv  ";
    QTest::newRow("leading-dot") << ".txt";
    QTest::newRow("empty") << "";
    QTest::newRow("ini-syntax") << "a=b; c, d \"q\" [s] #h \\x";
    QTest::newRow("looks-like-variant") << "@Variant(abc)";
    QTest::newRow("control-chars") << QStringLiteral("\x01\x02|\t\r\n\x7f");
    QTest::newRow("unicode") << QStringLiteral(u"Фото – 写真 😀");
    QTest::newRow("scrambled-codes") << QString::fromUcs4(U"\u00ff\u00fe\u0080\u009f\u0001");
  }
  void valuesSurviveARestartExactly() {
    QFETCH(QString, value);
    QTemporaryDir dir;
    {
      QtSettingsStore store(File(dir), Section());
      store.Write("New Extension", value.toStdString());
    }
    QtSettingsStore restarted(File(dir), Section());
    QCOMPARE(restarted.Read("New Extension"), std::optional<std::string>(value.toStdString()));
  }

  void aSecondStoreSeesWritesAtOnce() {
    QTemporaryDir dir;
    QtSettingsStore first(File(dir), Section());
    QtSettingsStore second(File(dir), Section());
    first.Write("LastFolder", "/home/ana");
    QCOMPARE(second.Read("LastFolder"), std::optional<std::string>("/home/ana"));
    second.Write("LastFolder", "/srv");
    QCOMPARE(first.Read("LastFolder"), std::optional<std::string>("/srv"));
  }

  // Values of the same length written in quick succession: every read sees
  // the last one, even within one millisecond.
  void quickWritesOfTheSameLengthAreAllSeen() {
    QTemporaryDir dir;
    QtSettingsStore store(File(dir), Section());
    for (const char* value : {"aaa", "bbb", "ccc", "ddd", "eee", "fff", "ggg", "hhh"}) {
      store.Write("New Extension", value);
      QCOMPARE(store.Read("New Extension"), std::optional<std::string>(value));
    }
  }

  void unwritableStoreFailsTheWrite() {
    QTemporaryDir dir;
    // A folder where the file should be cannot be written whoever we are,
    // root included.
    QVERIFY(QDir().mkpath(File(dir)));
    QtSettingsStore store(File(dir), Section());
    try {
      store.Write("New Extension", "csv");
      QFAIL("the write should have failed");
    } catch (const platform::Failure& failure) {
      QVERIFY(!failure.Description().empty());
    }
    // Once the obstacle is gone, writing works again.
    QVERIFY(QDir(File(dir)).removeRecursively());
    store.Write("New Extension", "csv");
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
  }

  // The store writes in QSettings' own format: a file written by QSettings
  // reads the same, and a write leaves exactly the bytes QSettings would.
  void theFileStaysInQSettingsFormat_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "New Extension"
                           << "csv";
    QTest::newRow("ini-syntax") << "Extension"
                                << "a=b; c, d \"q\" [s] #h \\x";
    QTest::newRow("looks-like-variant") << "Snapshot"
                                        << "@Variant(abc)";
    QTest::newRow("scrambled-codes") << "Snapshot" << QString::fromUcs4(U"\u00ff\u0080\u0001\n");
    QTest::newRow("unicode") << "LastFolder" << QStringLiteral(u"/home/Фото 写真");
  }
  void theFileStaysInQSettingsFormat() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours/Quenlark.ini"));
    const QString theirs = dir.filePath(QStringLiteral("theirs/Quenlark.ini"));
    for (const QString& file : {ours, theirs}) {
      QSettings settings(file, QSettings::IniFormat);
      settings.setValue(QStringLiteral("Tessaline Works/Other Key"), QStringLiteral(" kept "));
      settings.setValue(QStringLiteral("Elsewhere/Key"), QStringLiteral("also kept"));
    }
    {
      QSettings settings(theirs, QSettings::IniFormat);
      settings.setValue(Section() + QLatin1Char('/') + key, value);
    }
    QtSettingsStore(ours, Section()).Write(key.toStdString(), value.toStdString());

    QCOMPARE(ReadAll(ours), ReadAll(theirs));
    QCOMPARE(QtSettingsStore(theirs, Section()).Read(key.toStdString()),
             std::optional<std::string>(value.toStdString()));
    QCOMPARE(QtSettingsStore(ours, Section()).Read("Other Key"),
             std::optional<std::string>(" kept "));
  }

  // A lock that is not a lock file (left by a crash, or made by hand) cannot
  // be taken, and no one will ever release it. Reads never need it; a write
  // fails at once, without waiting, and says why.
  void aLockThatCannotBeTakenFailsOnlyTheWrite_data() {
    QTest::addColumn<QString>("lock");
    QTest::newRow("lock/folder") << "folder";
    QTest::newRow("lock/dangling-link") << "dangling-link";
  }
  void aLockThatCannotBeTakenFailsOnlyTheWrite() {
    QFETCH(QString, lock);
    QTemporaryDir dir;
    int pauses = 0;
    QtSettingsStore store(File(dir), Section(), {}, [&](std::chrono::milliseconds) { ++pauses; });
    store.Write("New Extension", "csv");
    const QByteArray before = ReadAll(File(dir));
    const QString lockPath = File(dir) + QStringLiteral(".lock");
    if (lock == QStringLiteral("folder")) {
      QVERIFY(QDir().mkpath(lockPath));
    } else {
      QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), lockPath));
    }

    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
    const std::string failure = FailureOf([&] { store.Write("New Extension", "txt"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString("The lock file " + lockPath.toStdString() +
                                    " cannot be taken: the settings file " +
                                    File(dir).toStdString() + " cannot be written"));
    QCOMPARE(pauses, 0);
    QCOMPARE(ReadAll(File(dir)), before);
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
  }

  // Another writer holds the lock only while it writes the file: a write
  // waits for it in short steps and then goes through.
  void aBusyLockIsWaitedFor() {
    QTemporaryDir dir;
    QtSettingsStore(File(dir), Section()).Write("New Extension", "csv");
    QLockFile other(File(dir) + QStringLiteral(".lock"));
    QVERIFY(other.tryLock(0));
    int pauses = 0;
    QtSettingsStore store(File(dir), Section(), {}, [&](std::chrono::milliseconds step) {
      QVERIFY(step <= 5ms);
      if (++pauses == 3) other.unlock();
    });

    store.Write("New Extension", "txt");
    QCOMPARE(pauses, 3);
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("txt"));
  }

  // A lock held for seconds on end is reported, after waiting that long in
  // short steps; the file stays as it was.
  void aLockHeldForSecondsFailsTheWrite() {
    QTemporaryDir dir;
    QtSettingsStore(File(dir), Section()).Write("New Extension", "csv");
    const QByteArray before = ReadAll(File(dir));
    const QString lockPath = File(dir) + QStringLiteral(".lock");
    QLockFile other(lockPath);
    QVERIFY(other.tryLock(0));
    std::chrono::milliseconds waited{0};
    std::chrono::milliseconds longestStep{0};
    QtSettingsStore store(File(dir), Section(), {}, [&](std::chrono::milliseconds step) {
      waited += step;
      longestStep = std::max(longestStep, step);
    });

    const std::string failure = FailureOf([&] { store.Write("New Extension", "txt"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString("The lock file " + lockPath.toStdString() +
                                    " cannot be taken: the settings file " +
                                    File(dir).toStdString() + " cannot be written"));
    QVERIFY(waited >= 3s);
    QVERIFY(waited <= 10s);
    QVERIFY(longestStep <= 5ms);
    QCOMPARE(ReadAll(File(dir)), before);
  }

  // The new file is written beside the old one: a temporary folder that is
  // missing, is not a folder, cannot be written or is full stops no save, and
  // nothing is left beside the settings file.
  void aTemporaryFolderThatCannotBeUsedStopsNoSave_data() {
    QTest::addColumn<QString>("temporary");
    QTest::newRow("temporary/missing") << "missing";
    QTest::newRow("temporary/a-file") << "file";
    QTest::newRow("temporary/read-only") << "read-only";
    QTest::newRow("temporary/full") << "full";
  }
  void aTemporaryFolderThatCannotBeUsedStopsNoSave() {
    QFETCH(QString, temporary);
    if (temporary == QStringLiteral("read-only") && ::geteuid() == 0) {
      QSKIP("permissions deny nothing to root");
    }
    QTemporaryDir dir;
    const QString temporaryPath = dir.filePath(QStringLiteral("tmp"));
    if (temporary == QStringLiteral("file")) QVERIFY(WriteFile(temporaryPath, "not a folder"));
    if (temporary == QStringLiteral("read-only")) {
      QVERIFY(QDir().mkpath(temporaryPath));
      QVERIFY(QFile::setPermissions(temporaryPath, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    std::optional<TinyFileSystem> tiny;
    if (temporary == QStringLiteral("full")) {
      tiny.emplace(temporaryPath);
      if (!tiny->Mounted()) QSKIP("mounting a file system needs a privileged user");
      QVERIFY(FillUp(temporaryPath + QStringLiteral("/filler")));
    }
    {
      const testsupport::EnvironmentSetting setting("TMPDIR", QFile::encodeName(temporaryPath));
      QtSettingsStore store(File(dir), Section());
      store.Write("New Extension", "csv");
      store.Write("LastFolder", "/home/ana");
      QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
    }
    QCOMPARE(QtSettingsStore(File(dir), Section()).Read("LastFolder"),
             std::optional<std::string>("/home/ana"));
    QCOMPARE(QDir(QFileInfo(File(dir)).absolutePath())
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Quenlark.ini")});
  }

  // When the settings folder cannot be made, the report says why.
  void aFolderThatCannotBeMadeIsReportedWithItsCause() {
    QTemporaryDir dir;
    QVERIFY(WriteFile(dir.filePath(QStringLiteral("cfg")), "a file where the folder goes"));
    QtSettingsStore store(File(dir), Section());
    const std::string failure = FailureOf([&] { store.Write("New Extension", "csv"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString("Not a directory: the settings file " +
                                    File(dir).toStdString() + " cannot be written"));
  }

  // Something in the file's place that is no file (a folder, a named pipe
  // no one writes to) fails the read and the write at once, saying what is
  // wrong, and stays as it was.
  void whatIsNoFileFailsAtOnce_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<std::string>("cause");
    QTest::newRow("in-place/folder") << QStringLiteral("folder") << std::string("Is a directory");
    QTest::newRow("in-place/named-pipe")
        << QStringLiteral("pipe") << std::string("Not a regular file");
  }
  void whatIsNoFileFailsAtOnce() {
    QFETCH(QString, kind);
    QFETCH(std::string, cause);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(QFileInfo(File(dir)).absolutePath()));
    if (kind == QStringLiteral("folder")) {
      QVERIFY(QDir().mkpath(File(dir)));
    } else {
      QCOMPARE(::mkfifo(QFile::encodeName(File(dir)).constData(), 0600), 0);
    }
    QtSettingsStore store(File(dir), Section());
    const std::string prefix = cause + ": the settings file " + File(dir).toStdString();
    QCOMPARE(FailureOf([&] { store.Read("New Extension"); }), prefix + " cannot be read");
    QCOMPARE(FailureOf([&] { store.Write("New Extension", "csv"); }),
             prefix + " cannot be written");
    const QFileInfo after(File(dir));
    QCOMPARE(after.isDir(), kind == QStringLiteral("folder"));
    QCOMPARE(after.isFile(), false);
  }

  // A full disk says so, leaves the file as it was, and a later read works.
  void aFullDiskIsReportedAndKeepsTheFile() {
    QTemporaryDir dir;
    const QString mountPoint = dir.filePath(QStringLiteral("tiny"));
    TinyFileSystem tiny(mountPoint);
    if (!tiny.Mounted()) QSKIP("mounting a file system needs a privileged user");
    const QString file = mountPoint + QStringLiteral("/Quenlark.ini");
    QtSettingsStore store(file, Section());
    store.Write("New Extension", "csv");
    const QByteArray before = ReadAll(file);
    QVERIFY(FillUp(mountPoint + QStringLiteral("/filler")));

    const std::string failure = FailureOf([&] { store.Write("New Extension", "txt"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString(std::string("No space left on device: the settings file ") +
                                    file.toStdString() + " cannot be written"));
    QCOMPARE(ReadAll(file), before);
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
    QCOMPARE(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("filler"), QStringLiteral("Quenlark.ini")}));
  }

  // The same through a stand-in for the replacement file, so that it runs
  // wherever /dev/full is, whoever runs it.
  void aFullDeviceIsReportedAndLaterReadsWork() {
    if (!QFile::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    QTemporaryDir dir;
    QtSettingsStore(File(dir), Section()).Write("New Extension", "csv");
    QtSettingsStore store(File(dir), Section(), [](const QString&) {
      return std::make_unique<QFile>(QStringLiteral("/dev/full"));
    });

    const std::string failure = FailureOf([&] { store.Write("New Extension", "txt"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString(std::string("No space left on device: the settings file ") +
                                    File(dir).toStdString() + " cannot be written"));
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
    QCOMPARE(QtSettingsStore(File(dir), Section()).Read("New Extension"),
             std::optional<std::string>("csv"));
  }

  // Permissions deny nothing to root: these say something only when the
  // tests run as an ordinary user (ctest runs them so as well).
  void aReadOnlyFolderStillReads() {
    if (::geteuid() == 0) QSKIP("permissions deny nothing to root");
    QTemporaryDir dir;
    QtSettingsStore store(File(dir), Section());
    store.Write("New Extension", "New Extension");
    const QString folder = QFileInfo(File(dir)).absolutePath();
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden);

    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("New Extension"));
    const std::string failure = FailureOf([&] { store.Write("New Extension", "csv"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString("Permission denied: the settings file " +
                                    File(dir).toStdString() + " cannot be written"));
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("New Extension"));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden), before);
    QVERIFY(QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  }

  void anUnreadableFileFailsTheRead() {
    if (::geteuid() == 0) QSKIP("permissions deny nothing to root");
    QTemporaryDir dir;
    QtSettingsStore store(File(dir), Section());
    store.Write("New Extension", "csv");
    QVERIFY(QFile::setPermissions(File(dir), QFileDevice::WriteOwner));
    const std::string failure = FailureOf([&] { store.Read("New Extension"); });
    QCOMPARE(QString::fromStdString(failure),
             QString::fromStdString("Permission denied: the settings file " +
                                    File(dir).toStdString() + " cannot be read"));
  }

  void corruptFileReadsAsAbsentAndDoesNotCrash() {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("cfg")));
    QFile file(File(dir));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\x00\xff\xfe garbage [[[ \n=\n[Tessaline%20Works]\nExtension=txt\n@@@\n", 50);
    file.close();
    QtSettingsStore store(File(dir), Section());
    QCOMPARE(store.Read("New Extension"), std::nullopt);
    QCOMPARE(platform::ReadSetting(store, "Snapshot", ""), std::string());
    // Writing into it works and leaves a file that reads back.
    store.Write("New Extension", "csv");
    QCOMPARE(QtSettingsStore(File(dir), Section()).Read("New Extension"),
             std::optional<std::string>("csv"));
  }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
