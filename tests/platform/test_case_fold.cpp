#include <QTest>
#include <string>

#include "platform/case_fold.h"

using namespace tessaline;

Q_DECLARE_METATYPE(std::string)

class TestCaseFold : public QObject {
  Q_OBJECT

 private slots:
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
    QCOMPARE(platform::EqualIgnoringAsciiCase(a, b), equal);
    QCOMPARE(platform::EqualIgnoringAsciiCase(b, a), equal);
    QCOMPARE(platform::AsciiLowered(a) == platform::AsciiLowered(b), equal);
  }

  void asciiLowered() {
    QCOMPARE(platform::AsciiLowered(std::string("AZaz09[@`{ \xc3\x84\xc4")),
             std::string("azaz09[@`{ \xc3\x84\xc4"));
  }

  void startsWithIgnoringAsciiCase_data() {
    QTest::addColumn<std::string>("text");
    QTest::addColumn<bool>("starts");
    QTest::newRow("lower") << std::string("file:///a") << true;
    QTest::newRow("upper") << std::string("FILE:///a") << true;
    QTest::newRow("mixed") << std::string("FiLe:/a") << true;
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
