#include <QDateTime>
#include <QFile>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <map>

#include "platform/qt/ini_text.h"
#include "support/test_files.h"

using tessaline::platform::qt::IniTextWithValue;
using tessaline::testsupport::ReadAll;
using tessaline::testsupport::WriteFile;

namespace {

const QString kSection = QStringLiteral("Tessaline Works");

// Another program's values, as QSettings writes them.
using Filler = void (*)(QSettings&);

constexpr Filler NoFile = nullptr;

void ProgramsAroundOurs(QSettings& s) {
  s.setValue(QStringLiteral("Another Program/Recent Files"),
             QStringList{QStringLiteral("a, b"), QStringLiteral(" c ")});
  s.setValue(QStringLiteral("Another Program/Count"), 42);
  s.setValue(QStringLiteral("Zeta/Geometry"), QRect(1, 2, 300, 400));
  s.setValue(QStringLiteral("Zeta/Saved"), QDateTime(QDate(2024, 3, 10), QTime(9, 30), Qt::UTC));
  s.setValue(QStringLiteral("Zeta/Blob"), QByteArray("\x00\x01\xff", 3));
  s.setValue(QStringLiteral("alpha lower/key"), true);
  s.setValue(QStringLiteral("Top Level Key"), 1.5);
  s.setValue(QStringLiteral("Фото/ключ"), QStringLiteral("значение"));
  s.setValue(QStringLiteral("nested/deeper/key"), QStringLiteral("x"));
  s.setValue(QStringLiteral("Tessaline/Works"), QStringLiteral("a neighbour by name"));
  s.setValue(QStringLiteral("Tessaline Works Too/key"), QStringLiteral("another neighbour"));
}

void OurKeysToo(QSettings& s) {
  ProgramsAroundOurs(s);
  s.setValue(QStringLiteral("Tessaline Works/Extension"), QStringLiteral("*"));
  s.setValue(QStringLiteral("Tessaline Works/LastFolder"), QStringLiteral("/home/ana"));
  s.setValue(QStringLiteral("Tessaline Works/New Extension"), QStringLiteral("jpg"));
  s.setValue(QStringLiteral("Tessaline Works/Snapshot"), QStringLiteral("\u00ff\u0080\u0001"));
  s.setValue(QStringLiteral("Tessaline Works/Sub/Key"), QStringLiteral("kept"));
}

void OnlyOurs(QSettings& s) {
  s.setValue(QStringLiteral("Tessaline Works/New Extension"), QStringLiteral("txt"));
}

void OnlyBefore(QSettings& s) { s.setValue(QStringLiteral("Another Program/Count"), 1); }

void OnlyAfter(QSettings& s) { s.setValue(QStringLiteral("Zeta/Count"), 1); }

// The file as another program leaves it, made once for all rows that start
// from it. These files need no safe replacement: without it QSettings skips a
// disk sync.
QByteArray Filled(Filler fill) {
  static std::map<Filler, QByteArray> made;
  if (!fill) return {};
  if (const auto it = made.find(fill); it != made.end()) return it->second;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Quenlark.ini"));
  {
    QSettings settings(path, QSettings::IniFormat);
    settings.setAtomicSyncRequired(false);
    fill(settings);
  }
  return made[fill] = ReadAll(path);
}

// The file once QSettings has set the one value in it.
QByteArray WrittenByQSettings(const QString& path, const QByteArray& before, const QString& key,
                              const QString& value) {
  if (!before.isEmpty() && !WriteFile(path, before)) return "<not written>";
  {
    QSettings settings(path, QSettings::IniFormat);
    settings.setAtomicSyncRequired(false);
    settings.setValue(kSection + QLatin1Char('/') + key, value);
  }
  return ReadAll(path);
}

// Every value QSettings reads from the file, keyed by its full key.
QVariantMap ValuesIn(const QString& path) {
  QSettings settings(path, QSettings::IniFormat);
  QVariantMap values;
  for (const QString& key : settings.allKeys()) values.insert(key, settings.value(key));
  return values;
}

}  // namespace

class TestIniText : public QObject {
  Q_OBJECT

 private slots:
  // For a file QSettings wrote, the result is the file QSettings writes.
  void aQSettingsFileComesOutAsQSettingsWritesIt_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    const std::pair<const char*, QString> values[] = {
        {"plain", QStringLiteral("csv")},
        {"empty", QString()},
        {"spaces", QStringLiteral("  csv  ")},
        {"leading-dot", QStringLiteral(".txt")},
        {"separators", QStringLiteral("a=b; c, d")},
        {"ini-syntax", QStringLiteral("a=b; c, d \"q\" [s] #h \\x")},
        {"at", QStringLiteral("@Variant(abc)")},
        {"double-at", QStringLiteral("@@x")},
        {"control-chars", QStringLiteral("\x01\x02|\t\r\n\x7f\a\b\f\v")},
        {"hex-after-escape", QStringLiteral("\x01"
                                            "ab9G\x1f"
                                            "F")},
        {"nul", QString(QChar(0)) + QStringLiteral("1x")},
        {"unicode", QStringLiteral(u"Фото – 写真 😀")},
        {"scrambled-codes", QString::fromUcs4(U"\u00ff\u00fe\u0080\u009f\u0001")},
        {"line-break-and-bracket", QStringLiteral("\n[Fake]\nkey=1")},
        {"edge-characters", QString::fromUcs4(U"\uffff\u0100\U0010ffff")},
    };
    const std::pair<const char*, Filler> files[] = {
        {"no-file", NoFile},       {"only-ours", OnlyOurs},        {"only-before", OnlyBefore},
        {"only-after", OnlyAfter}, {"around", ProgramsAroundOurs}, {"our-keys-too", OurKeysToo},
    };
    const char* const keys[] = {"New Extension", "Extension", "A First", "Zz Last", "Sub/Key"};
    // Where the line goes depends on the file and the key, how it is
    // written on the value alone.
    for (const auto& [fileName, filler] : files) {
      for (const char* key : keys) {
        QTest::addRow("place/%s/%s", fileName, key)
            << Filled(filler) << QString::fromLatin1(key) << QStringLiteral("csv");
      }
    }
    for (const Filler filler : {NoFile, OurKeysToo}) {
      for (const auto& [valueName, value] : values) {
        QTest::addRow("value/%s/%s", filler ? "our-keys-too" : "no-file", valueName)
            << Filled(filler) << QStringLiteral("New Extension") << value;
      }
    }
  }
  void aQSettingsFileComesOutAsQSettingsWritesIt() {
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QByteArray expected =
        WrittenByQSettings(dir.filePath(QStringLiteral("Quenlark.ini")), before, key, value);

    QCOMPARE(IniTextWithValue(before, kSection, key, value), expected);
  }

  // Text written by hand or by another program: only the key's lines change,
  // and QSettings reads every other value as before.
  void otherTextStaysByteForByte_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("comments-and-spacing")
        << QByteArray(
               "; my settings\n[Other]\nkey = value ; note\n\n[Tessaline Works]\n"
               "  New Extension = old  ; typed\nExtension=*\n")
        << QByteArray(
               "; my settings\n[Other]\nkey = value ; note\n\n[Tessaline Works]\n"
               "Extension=*\nNew%20Extension=csv\n");
    QTest::newRow("crlf") << QByteArray(
                                 "[Other]\r\nk=v\r\n\r\n[Tessaline%20Works]\r\n"
                                 "New%20Extension=old\r\nZ=1\r\n")
                          << QByteArray(
                                 "[Other]\r\nk=v\r\n\r\n[Tessaline%20Works]\r\n"
                                 "New%20Extension=csv\nZ=1\r\n");
    QTest::newRow("no-final-line-break") << QByteArray("[Other]\nk=v")
                                         << QByteArray(
                                                "[Other]\nk=v\n\n[Tessaline%20Works]\n"
                                                "New%20Extension=csv\n");
    QTest::newRow("no-final-line-break-in-ours")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=old")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\n");
    QTest::newRow("header-at-the-end") << QByteArray("[Other]\nk=v\n[Tessaline%20Works]")
                                       << QByteArray(
                                              "[Other]\nk=v\n[Tessaline%20Works]\n"
                                              "New%20Extension=csv\n");
    QTest::newRow("quoted-line-break-hides-a-header")
        << QByteArray("[Other]\nk=\"a\n[Tessaline%20Works]\nNew%20Extension=fake\"\n")
        << QByteArray(
               "[Other]\nk=\"a\n[Tessaline%20Works]\nNew%20Extension=fake\"\n\n"
               "[Tessaline%20Works]\nNew%20Extension=csv\n");
    QTest::newRow("continued-line")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=a\\\nb\nZ=1\n")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\nZ=1\n");
    QTest::newRow("section-twice")
        << QByteArray(
               "[Tessaline%20Works]\nNew%20Extension=a\n\n[Other]\nk=v\n\n"
               "[Tessaline Works]\nA=1\nZ=2\n")
        << QByteArray(
               "[Tessaline%20Works]\n\n[Other]\nk=v\n\n"
               "[Tessaline Works]\nA=1\nNew%20Extension=csv\nZ=2\n");
    QTest::newRow("unsorted-sections-kept")
        << QByteArray("[Zeta]\nk=v\n\n[Alpha]\nk=v\n")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\n\n[Zeta]\nk=v\n\n[Alpha]\nk=v\n");
    QTest::newRow("byte-order-mark")
        << QByteArray("\xef\xbb\xbf[Zeta]\nk=v\n")
        << QByteArray("\xef\xbb\xbf[Tessaline%20Works]\nNew%20Extension=csv\n\n[Zeta]\nk=v\n");
    QTest::newRow("comment-lines-only")
        << QByteArray("; nothing yet\n")
        << QByteArray("; nothing yet\n[Tessaline%20Works]\nNew%20Extension=csv\n");
    // QSettings writes a section named "general" as [%General] but reads that
    // back as "General", which sorts elsewhere; the other program's text
    // stays where it is all the same.
    QTest::newRow("lower-case-general")
        << QByteArray("[Zeta]\nk=v\n\n[%General]\nk=v\n")
        << QByteArray(
               "[Tessaline%20Works]\nNew%20Extension=csv\n\n[Zeta]\nk=v\n\n[%General]\nk=v\n");
    // A quote left open or a backslash at the very end takes in whatever
    // follows: the new text goes before that line, which keeps its section.
    QTest::newRow("open-quote-at-the-end")
        << QByteArray("[Other]\nk=\"open\n")
        << QByteArray("[Other]\n[Tessaline%20Works]\nNew%20Extension=csv\n\n[Other]\nk=\"open\n");
    QTest::newRow("open-quote-without-section")
        << QByteArray("k=\"open")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\n\n[General]\nk=\"open");
    QTest::newRow("backslash-at-the-end")
        << QByteArray("[Other]\nk=v\\")
        << QByteArray("[Other]\n[Tessaline%20Works]\nNew%20Extension=csv\n\n[Other]\nk=v\\");
    QTest::newRow("backslash-and-line-break-at-the-end")
        << QByteArray("[Tessaline%20Works]\nA=v\\\n")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\nA=v\\\n");
    QTest::newRow("open-quote-in-ours")
        << QByteArray("[Tessaline%20Works]\nA=\"open")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\nA=\"open");
    QTest::newRow("open-header-of-ours")
        << QByteArray("[Other]\nk=v\n[Tessaline%20Works]\"")
        << QByteArray(
               "[Other]\nk=v\n[Tessaline%20Works]\nNew%20Extension=csv\n\n[Tessaline%20Works]\"");
    QTest::newRow("open-line-of-the-key-goes")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=\"open")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\n");
    QTest::newRow("keys-without-section")
        << QByteArray("loose=1\n")
        << QByteArray("loose=1\n\n[Tessaline%20Works]\nNew%20Extension=csv\n");
    QTest::newRow("broken-lines-kept")
        << QByteArray("[Tessaline%20Works]\nno equals sign\n[Zeta\nk=v\n")
        << QByteArray("[Tessaline%20Works]\nNew%20Extension=csv\nno equals sign\n[Zeta\nk=v\n");
  }
  void otherTextStaysByteForByte() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    const QByteArray result =
        IniTextWithValue(before, kSection, QStringLiteral("New Extension"), QStringLiteral("csv"));
    QCOMPARE(result, after);

    QTemporaryDir dir;
    const QString beforePath = dir.filePath(QStringLiteral("before.ini"));
    const QString afterPath = dir.filePath(QStringLiteral("after.ini"));
    QVERIFY(WriteFile(beforePath, before));
    QVERIFY(WriteFile(afterPath, result));
    QVariantMap expected = ValuesIn(beforePath);
    expected.insert(QStringLiteral("Tessaline Works/New Extension"), QStringLiteral("csv"));
    QCOMPARE(ValuesIn(afterPath), expected);
  }
};

QTEST_GUILESS_MAIN(TestIniText)
#include "test_ini_text.moc"
