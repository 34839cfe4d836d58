#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fake_event_loop.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/qt_settings_store.h"
#include "samples/scramble.h"

using namespace tessaline;

namespace {

QString Decode(const std::string& path) { return QFile::decodeName(path.c_str()); }

QStringList Split(const QString& list) {
  return list.isEmpty() ? QStringList() : list.split(QLatin1Char('|'));
}

}  // namespace

// Installs the build into a temporary prefix, as a packager or `cmake
// --install` would, and starts the installed program the way the desktop
// does: through the launcher in <prefix>/bin.
class TestInstall : public QObject {
  Q_OBJECT

  QTemporaryDir m_prefix;
  QString m_programFolder;

 private slots:
  void initTestCase() {
    QVERIFY(m_prefix.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(QStringLiteral(TESSALINE_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TESSALINE_BUILD_DIR),
                   QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    m_programFolder = m_prefix.filePath(QStringLiteral("lib/tessaline-works"));
  }

  void theProgramAndItsSupportFilesShareOneFolder() {
    const QFileInfo program(m_programFolder + QStringLiteral("/tessaline-works"));
    QVERIFY(program.isFile() && program.isExecutable());
    const QFileInfo launcher(m_prefix.filePath(QStringLiteral("bin/tessaline-works")));
    QVERIFY(launcher.isSymLink());
    QCOMPARE(launcher.canonicalFilePath(), program.canonicalFilePath());

    const std::optional<QCursor> hand =
        platform::qt::LoadCursorPicture(m_programFolder + QStringLiteral("/HAND-M.CUR"));
    QVERIFY(hand);
    QCOMPARE(hand->hotSpot(), QPoint(11, 1));
    // The hot spot is on the fingertip, not on a see-through pixel.
    QVERIFY(qAlpha(hand->pixmap().toImage().pixel(11, 1)) > 0);
    QVERIFY(platform::qt::LoadCursorPicture(m_programFolder + QStringLiteral("/drag.ico")));
    QVERIFY(QDir(m_programFolder + QStringLiteral("/Samples")).entryList(QDir::Files).size() >= 3);
    QVERIFY(!QFileInfo::exists(m_programFolder + QStringLiteral("/x/o.cjs")));
  }

  void theDesktopFindsTheEntryAndItsIcon() {
    QFile entry(m_prefix.filePath(QStringLiteral("share/applications/tessaline-works.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const char* line : {"Type=Application", "Name=Tessaline Works", "Exec=tessaline-works %F",
                             "Icon=tessaline-works", "Terminal=false"}) {
      QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QImage icon(m_prefix.filePath(
          QStringLiteral("share/icons/hicolor/%1x%1/apps/tessaline-works.png").arg(size)));
      QCOMPARE(icon.size(), QSize(size, size));
    }
  }

  // The installed program, started through the launcher, lists the Samples
  // folder beside the real executable at start-up.
  void theInstalledProgramFindsItsSampleFiles() {
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
    QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(m_prefix.filePath(QStringLiteral("bin/tessaline-works")), {});
    QVERIFY(program.waitForStarted());

    // The new extension is the last thing start-up stores.
    platform::qt::QtSettingsStore settings(home.filePath(QStringLiteral(".config/Quenlark.ini")),
                                           QStringLiteral("Tessaline Works"));
    QTRY_VERIFY_WITH_TIMEOUT(
        settings.Read("New Extension").has_value() || program.state() == QProcess::NotRunning,
        60000);
    const bool ran = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    QVERIFY2(ran, program.readAll().constData());

    const std::optional<std::string> snapshot = settings.Read("Snapshot");
    QVERIFY(snapshot);
    fakes::FakeEventLoop quiet;
    QStringList listed =
        Split(Decode(samples::UnscrambleText(*snapshot, samples::kScrambleKey, quiet)));
    listed.sort();
    const QString samplesFolder =
        QFileInfo(m_programFolder).canonicalFilePath() + QStringLiteral("/Samples/");
    QStringList expected;
    for (const QString& name : QDir(samplesFolder).entryList(QDir::Files))
      expected << samplesFolder + name;
    expected.sort();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(listed, expected);
  }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
