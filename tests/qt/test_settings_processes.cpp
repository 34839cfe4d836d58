#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <memory>

#include "platform/qt/qt_settings_store.h"
#include "support/test_files.h"

using tessaline::platform::qt::QtSettingsStore;
using tessaline::testsupport::ReadAll;
using namespace std::chrono_literals;

namespace {

const QString kSection = QStringLiteral("Tessaline Works");
constexpr int kSaves = 150;

// A shared file as other programs leave it: their sections around ours.
void FillShared(const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  for (int program = 0; program < 40; ++program) {
    for (int key = 0; key < 20; ++key) {
      settings.setValue(QStringLiteral("Program %1/Recent File %2").arg(program).arg(key),
                        QStringLiteral("/home/ana/Documents/file-%1.txt").arg(key));
    }
  }
  settings.setValue(QStringLiteral("Zeta/Geometry"), QStringList{QStringLiteral("1"), {}});
  settings.setValue(kSection + QStringLiteral("/New Extension"), QStringLiteral("csv"));
}

QVariantMap ValuesIn(const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  QVariantMap values;
  for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
  return values;
}

std::unique_ptr<QProcess> StartWriter(const QStringList& arguments) {
  auto writer = std::make_unique<QProcess>();
  writer->start(QStringLiteral(SETTINGS_WRITER), arguments);
  return writer;
}

}  // namespace

// Copies of the program saving into the same file at the same moment, and a
// copy killed in the middle of a save.
class TestSettingsProcesses : public QObject {
  Q_OBJECT

 private slots:
  // Two writers saving one value after another as fast as they can, as two
  // windows typed in at once but harder: neither is ever refused, neither
  // loses a value to the other, and every other program's section stays.
  void twoWritersAtOnceNeverFail() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quenlark.ini"));
    FillShared(file);
    QVariantMap expected = ValuesIn(file);
    const std::array<QString, 2> keys{QStringLiteral("Writer A"), QStringLiteral("Writer B")};

    std::array<std::unique_ptr<QProcess>, 2> writers;
    for (std::size_t i = 0; i < writers.size(); ++i) {
      writers[i] = StartWriter({file, kSection, keys[i], QString::number(kSaves)});
      QVERIFY(writers[i]->waitForStarted());
    }
    for (const auto& writer : writers) {
      writer->write("go\n");
      writer->closeWriteChannel();
    }
    for (std::size_t i = 0; i < writers.size(); ++i) {
      QVERIFY(writers[i]->waitForFinished(50000));
      QCOMPARE(writers[i]->readAllStandardError(), QByteArray());
      QCOMPARE(writers[i]->readAllStandardOutput(), QByteArray("done\n"));
      QCOMPARE(writers[i]->exitStatus(), QProcess::NormalExit);
      QCOMPARE(writers[i]->exitCode(), 0);
      expected.insert(kSection + QLatin1Char('/') + keys[i], QString::number(kSaves));
    }
    QCOMPARE(ValuesIn(file), expected);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".lock")));
  }

  // A writer killed when the new file is written but has not yet replaced
  // the old one leaves the old file whole, and its lock stops no one.
  void aWriterKilledInTheMiddleLeavesTheOldFileWhole() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Quenlark.ini"));
    FillShared(file);
    const QByteArray before = ReadAll(file);

    const std::unique_ptr<QProcess> writer =
        StartWriter({QStringLiteral("--stall"), file, kSection, QStringLiteral("New Extension"),
                     QStringLiteral("txt")});
    QVERIFY(writer->waitForStarted());
    while (!writer->canReadLine()) QVERIFY(writer->waitForReadyRead(50000));
    QCOMPARE(writer->readLine(), QByteArray("written\n"));
    writer->kill();
    QVERIFY(writer->waitForFinished(50000));
    QCOMPARE(writer->exitStatus(), QProcess::CrashExit);

    QCOMPARE(ReadAll(file), before);
    int pauses = 0;
    QtSettingsStore store(file, kSection, {}, [&](std::chrono::milliseconds) { ++pauses; });
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("csv"));
    store.Write("New Extension", "jpg");
    QCOMPARE(pauses, 0);
    QCOMPARE(store.Read("New Extension"), std::optional<std::string>("jpg"));
    QCOMPARE(ReadAll(file).size(), before.size());
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".lock")));
  }
};

QTEST_GUILESS_MAIN(TestSettingsProcesses)
#include "test_settings_processes.moc"
