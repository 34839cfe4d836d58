/*
 * Tests ScrambleText and UnscrambleText. Each byte of the text is added to the key byte at the
 * same position, with the key starting over when it runs out, and a sum above 255 has 255 taken
 * off. The result is UTF-8 text holding one character of code 1 to 255 per input byte, and
 * unscrambling takes the key off again. Stored text with a character above 255, or with broken
 * UTF-8, fails with a Failure. Both directions yield once per byte to the event loop they are
 * given, and the scrambled value comes back unchanged through the Qt settings file.
 */
#include <QTemporaryDir>
#include <QTest>

#include "fakes/fake_event_loop.h"
#include "platform/failure.h"
#include "platform/qt/qt_settings_store.h"
#include "samples/scramble.h"

using namespace tessaline;

namespace {

std::string Codes(std::initializer_list<int> codes) {
  // Each int becomes one byte; codes 128 to 255 turn into the bytes of those values.
  std::string text;
  for (const int code : codes) text += static_cast<char>(code);
  return text;
}

// Every code from 1 to 255, once.
std::string AllCodes() {
  // Zero is left out, because a text byte of zero comes back as 255.
  std::string text;
  for (int code = 1; code <= 255; ++code) text += static_cast<char>(code);
  return text;
}

// The scrambled text read back as character numbers.
std::vector<int> CharacterCodes(const std::string& utf8) {
  std::vector<int> codes;
  // Every scrambled code is at most 255, so each decoded character is one QChar and one entry.
  for (const QChar character :
       QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))) {
    codes.push_back(character.unicode());
  }
  return codes;
}

}  // namespace

class TestScramble : public QObject {
  Q_OBJECT

  fakes::FakeEventLoop m_eventLoop;

 private slots:
  // A fresh loop per test starts the yield count at zero, which yieldsOncePerCode needs.
  void init() { m_eventLoop = fakes::FakeEventLoop(); }

  void workedCodes_data() {
    QTest::addColumn<int>("textCode");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<int>("scrambledCode");
    // 200 + 90 = 290, over 255, so 290 − 255 = 35; 166 + 90 = 256 gives 1; 255 + 255 = 510 gives
    // 255.
    QTest::newRow("wrap/200-with-90") << 200 << 90 << 35;
    QTest::newRow("wrap/166-with-90") << 166 << 90 << 1;
    QTest::newRow("wrap/255-with-255") << 255 << 255 << 255;
    // These sums stay at or below 255 and are kept: 100 + 90 = 190, and 165 + 90 is exactly 255.
    QTest::newRow("plain/100-with-90") << 100 << 90 << 190;
    QTest::newRow("plain/165-with-90") << 165 << 90 << 255;
    QTest::newRow("plain/1-with-1") << 1 << 1 << 2;
  }
  void workedCodes() {
    QFETCH(int, textCode);
    QFETCH(int, keyCode);
    QFETCH(int, scrambledCode);
    const std::string key = Codes({keyCode});
    const std::string scrambled = samples::ScrambleText(Codes({textCode}), key, m_eventLoop);
    QCOMPARE(CharacterCodes(scrambled), std::vector<int>{scrambledCode});
    // Each worked code also comes back through UnscrambleText.
    QCOMPARE(samples::UnscrambleText(scrambled, key, m_eventLoop), Codes({textCode}));
  }

  void codeZeroComesBackAs255() {
    const std::string key = Codes({90});
    // 0 + 90 scrambles to 90, and taking 90 off again gives 255, not 0.
    const std::string scrambled = samples::ScrambleText(Codes({0}), key, m_eventLoop);
    QCOMPARE(CharacterCodes(scrambled), std::vector<int>{90});
    QCOMPARE(samples::UnscrambleText(scrambled, key, m_eventLoop), Codes({255}));
  }

  void keyStartsOverAfterItsLastCode() {
    // The key has eight codes, so the ninth and tenth A use m and a again; 'A' + 'm' is 65 + 109 =
    // 174, with no wrap.
    const std::string scrambled = samples::ScrambleText("AAAAAAAAAA", "marigold", m_eventLoop);
    const std::vector<int> expected{'A' + 'm', 'A' + 'a', 'A' + 'r', 'A' + 'i', 'A' + 'g',
                                    'A' + 'o', 'A' + 'l', 'A' + 'd', 'A' + 'm', 'A' + 'a'};
    QCOMPARE(CharacterCodes(scrambled), expected);
  }

  void everyCodeSurvivesEveryKeyCode() {
    const std::string text = AllCodes();
    // All 255 key codes meet all 255 text codes. The output keeps one code per byte, each within 1
    // to 255, and always unscrambles to the input.
    for (int keyCode = 1; keyCode <= 255; ++keyCode) {
      const std::string key = Codes({keyCode});
      const std::string scrambled = samples::ScrambleText(text, key, m_eventLoop);
      const std::vector<int> codes = CharacterCodes(scrambled);
      QCOMPARE(codes.size(), text.size());
      for (const int code : codes)
        QVERIFY2(code >= 1 && code <= 255, qPrintable(QString::number(code)));
      QCOMPARE(samples::UnscrambleText(scrambled, key, m_eventLoop), text);
    }
  }

  void pathsSurviveTheRoundTrip_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("path/ascii") << QByteArray("/opt/tessaline-works/Samples/Bakery Orders.txt");
    QTest::newRow("path/latin") << QByteArray("/home/jörg/Größe und Maße.txt");
    QTest::newRow("path/cyrillic") << QByteArray("/home/ира/данные за май.txt");
    QTest::newRow("path/cjk") << QByteArray("/srv/共有/売上データ.txt");
    QTest::newRow("path/emoji") << QByteArray("/tmp/\xF0\x9F\x93\x8A chart.txt");
    QTest::newRow("path/not-utf8") << QByteArray("/tmp/\xFF\xFE\x80 raw.txt");
    QTest::newRow("list/two-entries") << QByteArray("/a/Samples/x.txt|/a/Samples/ÿ.txt");
    QTest::newRow("text/empty") << QByteArray();
  }
  void pathsSurviveTheRoundTrip() {
    QFETCH(QByteArray, path);
    const std::string text = path.toStdString();
    const std::string scrambled = samples::ScrambleText(text, samples::kScrambleKey, m_eventLoop);
    // The character count equals the byte count even for multi-byte and non-UTF-8 paths, since
    // each byte is scrambled on its own.
    QCOMPARE(CharacterCodes(scrambled).size(), text.size());
    QCOMPARE(samples::UnscrambleText(scrambled, samples::kScrambleKey, m_eventLoop), text);
  }

  void yieldsOncePerCode() {
    const std::string text =
        "a\xE2\x82\xAC"
        "b";  // "a€b": five codes
    const std::string scrambled = samples::ScrambleText(text, "key", m_eventLoop);
    // Yields are counted over the loop's life, so unscrambling the same five bytes brings the
    // total to ten.
    QCOMPARE(m_eventLoop.yields, std::size_t{5});
    samples::UnscrambleText(scrambled, "key", m_eventLoop);
    QCOMPARE(m_eventLoop.yields, std::size_t{10});
  }

  void emptyTextGivesEmptyText() {
    // No bytes, no yields.
    QCOMPARE(samples::ScrambleText("", samples::kScrambleKey, m_eventLoop), std::string());
    QCOMPARE(samples::UnscrambleText("", samples::kScrambleKey, m_eventLoop), std::string());
    QCOMPARE(m_eventLoop.yields, std::size_t{0});
  }

  void longTextsHaveNoLengthLimit() {
    // All 40000 bytes make the round trip whole.
    const std::string text(40000, 'x');
    const std::string scrambled = samples::ScrambleText(text, samples::kScrambleKey, m_eventLoop);
    QCOMPARE(samples::UnscrambleText(scrambled, samples::kScrambleKey, m_eventLoop), text);
  }

  void damagedStoredValueFails_data() {
    QTest::addColumn<QByteArray>("stored");
    // Characters above 255 and broken UTF-8 are both refused, with the same description the sample
    // load reports.
    QTest::newRow("beyond/U+0100") << QByteArray("ab\xC4\x80");
    QTest::newRow("beyond/three-byte") << QByteArray("\xE2\x82\xAC");
    QTest::newRow("broken/stray-continuation") << QByteArray("a\x80");
    QTest::newRow("broken/cut-short") << QByteArray("a\xC3");
    QTest::newRow("broken/overlong") << QByteArray("\xC1\x81");
  }
  void damagedStoredValueFails() {
    QFETCH(QByteArray, stored);
    try {
      samples::UnscrambleText(stored.toStdString(), samples::kScrambleKey, m_eventLoop);
      QFAIL("a damaged value was accepted");
    } catch (const platform::Failure& failure) {
      QCOMPARE(failure.Description(), std::string("The stored list of sample files is damaged"));
    }
  }

  void emptyKeyFails() {
    QVERIFY_THROWS_EXCEPTION(platform::Failure, samples::ScrambleText("abc", "", m_eventLoop));
    QVERIFY_THROWS_EXCEPTION(platform::Failure, samples::UnscrambleText("abc", "", m_eventLoop));
  }

  // The settings store keeps text as UTF-8, so the codes from 128 up are two
  // bytes there; every code has to come back unchanged from the file.
  void storedValueSurvivesTheSettingsFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("Quenlark.ini"));
    const std::string text = AllCodes() + "|/home/jörg/данные.txt";
    const std::string scrambled = samples::ScrambleText(text, samples::kScrambleKey, m_eventLoop);
    {
      // The block ends the first store before a second store opens the same file, so the value
      // read back has passed through the file.
      platform::qt::QtSettingsStore store(file, QStringLiteral("Tessaline Works"));
      store.Write("Snapshot", scrambled);
    }
    platform::qt::QtSettingsStore reopened(file, QStringLiteral("Tessaline Works"));
    const std::optional<std::string> stored = reopened.Read("Snapshot");
    QVERIFY(stored);
    QCOMPARE(*stored, scrambled);
    QCOMPARE(samples::UnscrambleText(*stored, samples::kScrambleKey, m_eventLoop), text);
  }
};

// Plain strings and a settings file only, so no GUI application is made.
QTEST_GUILESS_MAIN(TestScramble)
#include "test_scramble.moc"
