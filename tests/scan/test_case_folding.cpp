// Letter case is folded alike in every locale: this program runs once under
// "C" and once under "C.UTF-8", and must see the same in both.
#include <QTest>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/case_fold.h"
#include "platform/posix/wildcard_match.h"
#include "scan/name_order.h"

using namespace tessaline;
using Names = std::vector<std::string>;

namespace {

Names Ordered(Names names) {
  scan::SortByName(names);
  return names;
}

}  // namespace

class TestCaseFolding : public QObject {
  Q_OBJECT

 private slots:
  // The window adopts the user's locale, as here; the terminal never does.
  // Each run must really be in the locale it was started with, or the two
  // runs would prove nothing.
  void runsInTheLocaleItWasStartedWith() {
    QVERIFY(std::setlocale(LC_ALL, "") != nullptr);
    const char* wanted = std::getenv("LC_ALL");
    QVERIFY(wanted != nullptr);
    QCOMPARE(QByteArray(std::setlocale(LC_CTYPE, nullptr)), QByteArray(wanted));
  }

  // Qt's own simple case folding is the reference, over every code point.
  void everyCodePointFoldsAsUnicodeSays() {
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      if (platform::FoldedCase(code) != QChar::toCaseFolded(code)) {
        QFAIL(qPrintable(
            QStringLiteral("U+%1 folds to U+%2, Unicode says U+%3")
                .arg(static_cast<uint>(code), 4, 16, QLatin1Char('0'))
                .arg(static_cast<uint>(platform::FoldedCase(code)), 4, 16, QLatin1Char('0'))
                .arg(static_cast<uint>(QChar::toCaseFolded(code)), 4, 16, QLatin1Char('0'))));
      }
    }
  }

  void foldedLetters_data() {
    QTest::addColumn<uint>("code");
    QTest::addColumn<uint>("folded");
    QTest::newRow("ascii/Z") << 0x5Au << 0x7Au;
    QTest::newRow("ascii/digit-unchanged") << 0x37u << 0x37u;
    QTest::newRow("latin-1/E-acute") << 0xC9u << 0xE9u;
    QTest::newRow("latin-1/times-unchanged") << 0xD7u << 0xD7u;
    QTest::newRow("latin-1/sharp-s-unchanged") << 0xDFu << 0xDFu;
    QTest::newRow("latin-1/micro-to-mu") << 0xB5u << 0x3BCu;
    QTest::newRow("latin-ext-a/L-stroke") << 0x141u << 0x142u;
    QTest::newRow("latin-ext-a/dotted-I-unchanged") << 0x130u << 0x130u;
    QTest::newRow("latin-ext-a/Y-diaeresis") << 0x178u << 0xFFu;
    QTest::newRow("latin-ext-a/long-s") << 0x17Fu << 0x73u;
    QTest::newRow("greek/Sigma") << 0x3A3u << 0x3C3u;
    QTest::newRow("greek/final-sigma") << 0x3C2u << 0x3C3u;
    QTest::newRow("greek/Omega-tonos") << 0x38Fu << 0x3CEu;
    QTest::newRow("cyrillic/Zhe") << 0x416u << 0x436u;
    QTest::newRow("cyrillic/Io") << 0x401u << 0x451u;
    QTest::newRow("cyrillic/Yat") << 0x462u << 0x463u;
    QTest::newRow("letterlike/Kelvin") << 0x212Au << 0x6Bu;
    QTest::newRow("latin-ext-additional/capital-sharp-s") << 0x1E9Eu << 0xDFu;
  }

  void foldedLetters() {
    QFETCH(uint, code);
    QFETCH(uint, folded);
    QCOMPARE(static_cast<uint>(platform::FoldedCase(code)), folded);
  }

  void namesComeInTheSameOrderInEveryLocale_data() {
    QTest::addColumn<Names>("names");
    QTest::addColumn<Names>("expected");
    QTest::newRow("latin-1") << Names{"\u00c9b.txt", "\u00e9a.txt"}
                             << Names{"\u00e9a.txt", "\u00c9b.txt"};
    QTest::newRow("latin-ext-a") << Names{"\u0141b", "\u0142a", "Lz"}
                                 << Names{"Lz", "\u0142a", "\u0141b"};
    QTest::newRow("greek") << Names{"\u03a3\u03b2", "\u03c3\u03b1", "\u03c2\u03b3"}
                           << Names{"\u03c3\u03b1", "\u03a3\u03b2", "\u03c2\u03b3"};
    QTest::newRow("cyrillic") << Names{"\u0416b", "\u0436a", "\u0401c"}
                              << Names{"\u0436a", "\u0416b", "\u0401c"};
    QTest::newRow("same-but-case/by-bytes")
        << Names{"\u00e9t\u00e9", "\u00c9T\u00c9", "\u00c9t\u00e9"}
        << Names{"\u00c9T\u00c9", "\u00c9t\u00e9", "\u00e9t\u00e9"};
  }

  void namesComeInTheSameOrderInEveryLocale() {
    QFETCH(Names, names);
    QFETCH(Names, expected);
    QCOMPARE(Ordered(names), expected);
  }

  void patternsMatchInEveryLocale_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("latin-1/upper-pattern")
        << QStringLiteral("*.\u00c4\u00d6") << QStringLiteral("x.\u00e4\u00f6") << true;
    QTest::newRow("latin-1/upper-name")
        << QStringLiteral("*.\u00e9t\u00e9") << QStringLiteral("x.\u00c9T\u00c9") << true;
    QTest::newRow("latin-ext-a") << QStringLiteral("*.\u0141\u00d3D\u0179")
                                 << QStringLiteral("x.\u0142\u00f3d\u017a") << true;
    QTest::newRow("greek/final-sigma")
        << QStringLiteral("*.\u039b\u039f\u0393\u039f\u03a3")
        << QStringLiteral("x.\u03bb\u03bf\u03b3\u03bf\u03c2") << true;
    QTest::newRow("cyrillic") << QStringLiteral("*.\u0416\u0423\u041a")
                              << QStringLiteral("x.\u0436\u0443\u043a") << true;
    QTest::newRow("cyrillic/other-letter") << QStringLiteral("*.\u0416\u0423\u041a")
                                           << QStringLiteral("x.\u0436\u0443\u0433") << false;
    QTest::newRow("sharp-s/not-ss")
        << QStringLiteral("*.\u00df") << QStringLiteral("x.ss") << false;
  }

  void patternsMatchInEveryLocale() {
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(platform::posix::WildcardMatch(pattern.toStdString(), name.toStdString()), matches);
  }
};

QTEST_GUILESS_MAIN(TestCaseFolding)
#include "test_case_folding.moc"
