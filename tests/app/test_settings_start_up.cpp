/*
 * Starts Form1 on a real settings file that can be read but not written, or on a named pipe in the
 * file's place, and compares the exact error texts shown. The readable case first writes the file
 * through QtSettingsStore. It then blocks writing with a folder or a dangling link at the lock
 * path, or with a read-only folder. Next it builds the form and restores the folder permissions
 * before checking the stored value and the reports.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/form1.h"
#include "platform/error_report.h"
#include "platform/qt/qt_settings_store.h"
#include "support/window_fixture.h"

using namespace tessaline;

namespace {

constexpr char kFormLoad[] = "in Brackwater2021/08/31.Form1.Form_Load ";
// Appended after CRLF to the plain message that ends the expected list of reports.
constexpr char kNotSaved[] = "The new extension could not be saved for the next start.";

}  // namespace

// Start-up on the real settings file when it can be read but not written:
// the window opens with the stored values, and each failing write is
// reported once.
class TestSettingsStartUp : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;

 private slots:
  void init() { QVERIFY(m_fixture.Reset()); }

  void anUnwritableStoreStillGivesTheStoredValues_data() {
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("obstacle/lock-folder") << "lock-folder";
    QTest::newRow("obstacle/dangling-lock-link") << "dangling-lock-link";
    QTest::newRow("obstacle/read-only-folder") << "read-only-folder";
  }
  void anUnwritableStoreStillGivesTheStoredValues() {
    QFETCH(QString, obstacle);
    // Permission bits do not stop root, so the read-only case would prove nothing there.
    if (obstacle == QStringLiteral("read-only-folder") && ::geteuid() == 0) {
      QSKIP("permissions deny nothing to root");
    }
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("config"));
    const QString file = folder + QStringLiteral("/Quenlark.ini");
    {
      platform::qt::QtSettingsStore store(file, QStringLiteral("Tessaline Works"));
      store.Write("New Extension", "New Extension");
      store.Write("Snapshot", "");
    }
    // The lock lives next to the file as file + ".lock"; a folder or a dangling link at that path
    // stops the lock from being taken.
    const QString lock = file + QStringLiteral(".lock");
    if (obstacle == QStringLiteral("lock-folder")) {
      QVERIFY(QDir().mkpath(lock));
    } else if (obstacle == QStringLiteral("dangling-lock-link")) {
      QVERIFY(QFile::link(home.filePath(QStringLiteral("nowhere")), lock));
    } else {
      // Owner read and search only: the file stays readable, but nothing can be created or
      // replaced in the folder.
      QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    app::Form1 form(m_fixture.Options({.settingsFile = testsupport::PathBytes(file)}));
    // Write access is given back before any check, because a failing QCOMPARE returns early and
    // QTemporaryDir must still be able to delete the folder.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(form.Text1()->Text(), std::string("New Extension"));
    // The read-only folder fails with "Permission denied", while both lock obstacles fail with the
    // lock-file text that names the lock path.
    const std::string cause = obstacle == QStringLiteral("read-only-folder")
                                  ? std::string("Permission denied")
                                  : "The lock file " + lock.toStdString() + " cannot be taken";
    const std::string failure =
        cause + ": the settings file " + file.toStdString() + " cannot be written";
    const auto report = [&](int line) {
      return platform::ErrorReport::Text(failure, kFormLoad, line, testsupport::kSupportAddress);
    };
    // Expected are two error reports followed by one plain message that joins the failure and
    // kNotSaved with CRLF.
    QCOMPARE(m_fixture.dialogs.ErrorReports(),
             (std::vector<std::string>{report(110), report(126), failure + "\r\n" + kNotSaved}));
  }

  // A named pipe in the settings file's place is reported as a folder there
  // would be, and the window opens: nothing waits for a writer.
  void aPipeInTheFilesPlaceStillOpensTheWindow() {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("Quenlark.ini"));
    // mkfifo returns 0 on success; with mode 0600 only the owner may use the pipe.
    QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);

    app::Form1 form(m_fixture.Options({.settingsFile = testsupport::PathBytes(file)}));

    // Nothing can be read from the pipe, so the extension box starts empty.
    QCOMPARE(form.Text1()->Text(), std::string());
    const std::string cause = "Not a regular file: the settings file " + file.toStdString();
    const auto report = [&](const char* what, int line) {
      return platform::ErrorReport::Text(cause + what, kFormLoad, line,
                                         testsupport::kSupportAddress);
    };
    // Each read and write attempt is reported on its own, and the last report is a read with no
    // write after it.
    QCOMPARE(
        m_fixture.dialogs.ErrorReports(),
        (std::vector<std::string>{report(" cannot be read", 110), report(" cannot be written", 110),
                                  report(" cannot be read", 126), report(" cannot be written", 126),
                                  report(" cannot be read", 132)}));
    // The pipe is left in place and is not replaced by a regular file.
    QVERIFY(QFileInfo(file).exists() && !QFileInfo(file).isFile());
  }
};

QTEST_MAIN(TestSettingsStartUp)
#include "test_settings_start_up.moc"
