/*
 * Checks the readers of narrow byte strings as UTF-8: NextNarrowCode and NextWellFormedCode each
 * take a string and a position they move forward, the first yielding 63 for each ill-formed byte
 * and the second nothing at all. AsciiStartLength counts the plain bytes before the first one
 * above 0x7F, and IsWellFormed judges a whole string at once. Several rows sit around byte eight,
 * before, at and after it, and past sixteen, so both the first eight plain bytes and later ones
 * are covered.
 */
#include <QTest>
#include <optional>
#include <string>
#include <vector>

#include "platform/narrow_code.h"

using namespace tessaline;

// Registers both column types so the data rows can hold them.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<uint>)

class TestNarrowCode : public QObject {
  Q_OBJECT

 private slots:
  // The code of each character, and 63 ("?") for each byte of an ill-formed
  // sequence, which then counts on its own.
  void codes_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<std::vector<uint>>("codes");
    using Codes = std::vector<uint>;
    QTest::newRow("valid/ascii") << std::string("a.b") << Codes{0x61, 0x2E, 0x62};
    QTest::newRow("valid/two-bytes") << std::string("\xc3\xa9") << Codes{0xE9};
    QTest::newRow("valid/three-bytes") << std::string("\xe2\x82\xac") << Codes{0x20AC};
    QTest::newRow("valid/four-bytes") << std::string("\xf0\x9f\x98\x80") << Codes{0x1F600};
    QTest::newRow("valid/highest") << std::string("\xf4\x8f\xbf\xbf") << Codes{0x10FFFF};
    QTest::newRow("valid/question-mark") << std::string("?") << Codes{63};
    QTest::newRow("invalid/above-highest")
        << std::string("\xf4\x90\x80\x80") << Codes{63, 63, 63, 63};
    QTest::newRow("invalid/stray-continuation") << std::string(
                                                       "\x80"
                                                       "a")
                                                << Codes{63, 0x61};
    // One 63 per byte: the overlong and surrogate rows of three bytes give three 63s, not one for
    // the whole sequence.
    QTest::newRow("invalid/overlong-two") << std::string("\xc0\xaf") << Codes{63, 63};
    QTest::newRow("invalid/overlong-three") << std::string("\xe0\x80\xaf") << Codes{63, 63, 63};
    QTest::newRow("invalid/surrogate") << std::string("\xed\xa0\x80") << Codes{63, 63, 63};
    // The lead byte of a three-byte sequence with only one byte after it gives two 63s, one per
    // byte present.
    QTest::newRow("invalid/truncated") << std::string("a\xe2\x82") << Codes{0x61, 63, 63};
    QTest::newRow("invalid/latin1") << std::string("caf\xe9") << Codes{0x63, 0x61, 0x66, 63};
  }

  void codes() {
    QFETCH(std::string, bytes);
    QFETCH(std::vector<uint>, codes);
    std::vector<uint> found;
    std::size_t pos = 0;
    while (pos < bytes.size()) found.push_back(platform::NextNarrowCode(bytes, pos));
    QCOMPARE(found, codes);
  }

  // A "?" is a well-formed character; a byte that starts none is nothing,
  // and the reading moves one byte past it.
  void wellFormedCodes() {
    // Trace: "?" takes byte 0 and pos becomes 1; the lone high byte at 1 starts no sequence, gives
    // nullopt and pos 2; the two bytes at 2 and 3 make one character and pos 4.
    const std::string bytes = "?\xe9\xc3\xa9";
    std::size_t pos = 0;
    // Unlike NextNarrowCode, a real "?" and a bad byte are told apart here.
    QCOMPARE(platform::NextWellFormedCode(bytes, pos), std::optional<char32_t>(U'?'));
    QCOMPARE(pos, std::size_t{1});
    QVERIFY(!platform::NextWellFormedCode(bytes, pos));
    QCOMPARE(pos, std::size_t{2});
    QCOMPARE(platform::NextWellFormedCode(bytes, pos), std::optional<char32_t>(U'\u00e9'));
    QCOMPARE(pos, std::size_t{4});
  }

  void asciiStart_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<qsizetype>("length");
    QTest::newRow("empty") << std::string() << qsizetype{0};
    QTest::newRow("short") << std::string("abc") << qsizetype{3};
    QTest::newRow("one-step") << std::string("12345678") << qsizetype{8};
    // Seven plain bytes then a two-byte character give 7; a high byte at index 15 gives 15, and
    // one at index 0 gives 0.
    QTest::newRow("within-first-step") << std::string("1234567\xc3\xa9") << qsizetype{7};
    QTest::newRow("after-first-step") << std::string("12345678\xe2\x82\xac") << qsizetype{8};
    QTest::newRow("last-byte") << std::string("123456789abcdef\xff") << qsizetype{15};
    QTest::newRow("first-byte") << std::string(
                                       "\xff"
                                       "abc")
                                << qsizetype{0};
  }

  void asciiStart() {
    QFETCH(std::string, bytes);
    QFETCH(qsizetype, length);
    QCOMPARE(static_cast<qsizetype>(platform::AsciiStartLength(bytes)), length);
  }

  void wellFormedNames_data() {
    QTest::addColumn<std::string>("bytes");
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("valid/ascii") << std::string("a.txt") << true;
    QTest::newRow("valid/unicode") << std::string("\u7167\u7247 \u2013 1.jpg") << true;
    QTest::newRow("valid/question-mark") << std::string("why?.txt") << true;
    QTest::newRow("invalid/latin1") << std::string("caf\xe9.txt") << false;
    QTest::newRow("invalid/truncated") << std::string("a\xe2\x82.txt") << false;
    QTest::newRow("invalid/overlong") << std::string("\xc0\xaf") << false;
    // Past the first eight plain bytes, and across an eight-byte step.
    QTest::newRow("valid/long-ascii") << std::string("holiday-photo-2024-03-10.jpg") << true;
    QTest::newRow("valid/unicode-after-eight") << std::string("12345678\xe2\x82\xac.txt") << true;
    // The three-byte character starts at index 7 and ends at index 9, so it straddles byte 8.
    QTest::newRow("valid/unicode-across-step") << std::string("1234567\xe2\x82\xac.txt") << true;
    QTest::newRow("invalid/late-latin1") << std::string("holiday-photo-caf\xe9.jpg") << false;
    // "sixteen-bytes-ok" is sixteen plain bytes, so the bad byte is the seventeenth, just past two
    // eight-byte steps.
    QTest::newRow("invalid/last-byte") << std::string("sixteen-bytes-ok\xff") << false;
  }

  void wellFormedNames() {
    QFETCH(std::string, bytes);
    QFETCH(bool, wellFormed);
    QCOMPARE(platform::IsWellFormed(bytes), wellFormed);
  }
};

QTEST_GUILESS_MAIN(TestNarrowCode)
#include "test_narrow_code.moc"
