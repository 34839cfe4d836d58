// Wildcard patterns as the listing matches names against them. This program
// runs once under "C" and once under "C.UTF-8": letter case must fold alike.
#include <QTest>

#include "platform/posix/wildcard_match.h"
#include "support/process_settings.h"

using namespace tessaline;

Q_DECLARE_METATYPE(std::string)

class TestWildcardMatch : public QObject {
  Q_OBJECT

  testsupport::EnvironmentLocale m_locale;

 private slots:
  void runsInTheLocaleItWasStartedWith() { QVERIFY(m_locale.Taken()); }

  void wildcard_data() {
    QTest::addColumn<std::string>("pattern");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<bool>("matches");
    QTest::newRow("every/star-dot-star-without-dot")
        << std::string("*.*") << std::string("README") << true;
    QTest::newRow("every/star-dot-star-hidden")
        << std::string("*.*") << std::string(".bashrc") << true;
    QTest::newRow("every/star") << std::string("*") << std::string("a.b.c") << true;
    QTest::newRow("extension/same") << std::string("*.txt") << std::string("a.txt") << true;
    QTest::newRow("extension/other-case") << std::string("*.txt") << std::string("A.TXT") << true;
    QTest::newRow("extension/other") << std::string("*.txt") << std::string("a.doc") << false;
    QTest::newRow("extension/bare-word") << std::string("*.txt") << std::string("txt") << false;
    QTest::newRow("extension/no-dot") << std::string("*.txt") << std::string("notes") << false;
    QTest::newRow("extension/not-last")
        << std::string("*.txt") << std::string("a.txt.bak") << false;
    QTest::newRow("extension/last-of-two")
        << std::string("*.gz") << std::string("a.tar.gz") << true;
    QTest::newRow("extension/longer") << std::string("*.txt") << std::string("a.txtx") << false;
    QTest::newRow("extension/dot-file") << std::string("*.txt") << std::string(".txt") << true;
    QTest::newRow("dotted/two-dots") << std::string("*..txt") << std::string("a..txt") << true;
    QTest::newRow("dotted/one-dot") << std::string("*..txt") << std::string("a.txt") << false;
    QTest::newRow("question/one") << std::string("*.t?t") << std::string("a.tat") << true;
    QTest::newRow("question/not-none") << std::string("*.t?t") << std::string("a.tt") << false;
    QTest::newRow("question/one-character-not-byte")
        << std::string("?.txt") << std::string("\u00e9.txt") << true;
    QTest::newRow("case/accented")
        << std::string("*.\u00c9T\u00c9") << std::string("a.\u00e9t\u00e9") << true;
    QTest::newRow("case/cyrillic")
        << std::string("*.\u0414\u041e\u041a") << std::string("a.\u0434\u043e\u043a") << true;
    QTest::newRow("literal/bracket") << std::string("*.[a]") << std::string("x.[a]") << true;
    QTest::newRow("literal/bracket-not-a-set")
        << std::string("*.[a]") << std::string("x.a") << false;
    QTest::newRow("literal/backslash") << std::string("*.a\\b") << std::string("x.a\\b") << true;
    QTest::newRow("stars/middle") << std::string("a*b*c") << std::string("aXbYc") << true;
    QTest::newRow("stars/middle-missing-end")
        << std::string("a*b*c") << std::string("aXbY") << false;
    QTest::newRow("stars/backtrack") << std::string("*ab") << std::string("aaab") << true;
  }

  void wildcard() {
    QFETCH(std::string, pattern);
    QFETCH(std::string, name);
    QFETCH(bool, matches);
    QCOMPARE(platform::posix::WildcardMatch(pattern, name), matches);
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

QTEST_GUILESS_MAIN(TestWildcardMatch)
#include "test_wildcard_match.moc"
