#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QDir>

#include "platform/failure.h"
#include "platform/qt/qt_settings_store.h"

using namespace tessaline;
using platform::qt::QtSettingsStore;

class TestSettingsStore : public QObject {
  Q_OBJECT

  QString File(const QTemporaryDir& dir) const { return dir.filePath(QStringLiteral("cfg/Quenlark.ini")); }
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
    QCOMPARE(QtSettingsStore(File(dir), Section()).Read("New Extension"), std::optional<std::string>("csv"));
  }
};

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "test_settings_store.moc"
