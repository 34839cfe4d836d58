// Letter case as names are compared and ordered. This program runs once
// under "C" and once under "C.UTF-8": case must fold alike in both.
#include <QTest>
#include <string>

#include "platform/case_fold.h"
#include "support/process_settings.h"

using namespace tessaline;

// Registers std::string as a metatype so it can serve as a QTest data column.
Q_DECLARE_METATYPE(std::string)

class TestCaseFold : public QObject {
  Q_OBJECT

  testsupport::EnvironmentLocale m_locale;

 private slots:
  // The member is built with the test object, before any slot runs, so it is alive for every test
  // in the class.
  void runsInTheLocaleItWasStartedWith() { QVERIFY(m_locale.Taken()); }

  // Qt's own simple case folding is the reference, over every code point.
  void everyCodePointFoldsAsUnicodeSays() {
    // Walks all 0x110000 code points; the surrogates skipped below are not characters and have no
    // case to fold.
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
      if (code >= 0xD800 && code <= 0xDFFF) continue;
      // QFAIL ends the test at the first mismatch, so only that one code point is reported.
      if (platform::FoldedCase(code) != QChar::toCaseFolded(code)) {
        // Each code is printed in hexadecimal padded to at least four digits: 0x5A gives "005a",
        // 0x1F600 gives "1f600".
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
    // Folding reaches outside a block: micro goes to Greek mu, Y-diaeresis to Latin-1, long s and
    // Kelvin to plain ASCII letters.
    QTest::newRow("latin-1/micro-to-mu") << 0xB5u << 0x3BCu;
    QTest::newRow("latin-ext-a/L-stroke") << 0x141u << 0x142u;
    QTest::newRow("latin-ext-a/dotted-I-unchanged") << 0x130u << 0x130u;
    QTest::newRow("latin-ext-a/Y-diaeresis") << 0x178u << 0xFFu;
    QTest::newRow("latin-ext-a/long-s") << 0x17Fu << 0x73u;
    QTest::newRow("greek/Sigma") << 0x3A3u << 0x3C3u;
    // Final sigma and capital Sigma both fold to the same small sigma, so names differing only
    // there compare equal.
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

  void asciiCase_data() {
    QTest::addColumn<std::string>("a");
    QTest::addColumn<std::string>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << std::string("a.txt") << std::string("a.txt") << true;
    QTest::newRow("ascii/upper") << std::string("A.TXT") << std::string("a.txt") << true;
    QTest::newRow("ascii/mixed") << std::string("ReadMe") << std::string("rEADmE") << true;
    QTest::newRow("ascii/other-letter") << std::string("a.txt") << std::string("b.txt") << false;
    QTest::newRow("length") << std::string("a.txt") << std::string("a.txt2") << false;
    QTest::newRow("empty") << std::string() << std::string() << true;
    // The marks between the capitals and the small letters are not letters.
    QTest::newRow("marks/bracket-not-brace") << std::string("[") << std::string("{") << false;
    QTest::newRow("marks/at-not-backquote") << std::string("@") << std::string("`") << false;
    // Beyond ASCII the bytes are compared as they are, in every locale.
    QTest::newRow("beyond-ascii/utf-8")
        << std::string("\xc3\x84") << std::string("\xc3\xa4") << false;
    QTest::newRow("beyond-ascii/latin-1") << std::string("\xc4") << std::string("\xe4") << false;
  }

  void asciiCase() {
    QFETCH(std::string, a);
    QFETCH(std::string, b);
    QFETCH(bool, equal);
    // Each pair is checked both ways, and lowering both sides must agree with the direct
    // comparison.
    QCOMPARE(platform::EqualIgnoringAsciiCase(a, b), equal);
    QCOMPARE(platform::EqualIgnoringAsciiCase(b, a), equal);
    QCOMPARE(platform::AsciiLowered(a) == platform::AsciiLowered(b), equal);
  }

  void asciiLowered() {
    // Only A to Z change; digits, brackets, marks, space and bytes above 0x7F pass through as they
    // are.
    QCOMPARE(platform::AsciiLowered(std::string("AZaz09[@`{ \xc3\x84\xc4")),
             std::string("azaz09[@`{ \xc3\x84\xc4"));
  }

  void startsWithIgnoringAsciiCase_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("starts");
    QTest::newRow("lower") << std::string("file:///a") << true;
    QTest::newRow("upper") << std::string("FILE:///a") << true;
    QTest::newRow("mixed") << std::string("FiLe:/a") << true;
    // The prefix is five bytes, so text of exactly "file:" matches while "file" and the empty
    // string are too short; the match must begin at the first byte, so "/file:" fails.
    QTest::newRow("exactly") << std::string("file:") << true;
    QTest::newRow("shorter") << std::string("file") << false;
    QTest::newRow("other") << std::string("/file:") << false;
    QTest::newRow("empty") << std::string() << false;
  }

  void startsWithIgnoringAsciiCase() {
    QFETCH(std::string, text);
    QFETCH(bool, starts);
    QCOMPARE(platform::StartsWithIgnoringAsciiCase(text, "file:"), starts);
  }
};

QTEST_GUILESS_MAIN(TestCaseFold)
#include "test_case_fold.moc"
