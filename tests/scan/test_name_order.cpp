// The order of a folder's names. This program runs once under "C" and once
// under "C.UTF-8": the order must not depend on the process's locale.
#include <QTest>
#include <algorithm>

#include "scan/name_order.h"
#include "support/process_settings.h"

using namespace tessaline;
using Names = std::vector<std::string>;

Q_DECLARE_METATYPE(Names)

namespace {

Names Ordered(Names names) {
  scan::SortByName(names);
  return names;
}

}  // namespace

class TestNameOrder : public QObject {
  Q_OBJECT

  testsupport::EnvironmentLocale m_locale;

 private slots:
  void runsInTheLocaleItWasStartedWith() { QVERIFY(m_locale.Taken()); }

  // Plain ASCII folders take a quicker way to the same order: letter case
  // ignored, then bytes. The same names beside one that is not ASCII take the
  // general way, and the two must agree, including on the marks that sit
  // between the capitals and the small letters.
  void nameOrderIsTheSameForAsciiAndOtherNames() {
    const Names ascii{"b.txt", "B.txt", "a.txt", "_x.txt", "Z.txt", "[1].txt", "`q.txt",
                      "zz",    "Zz",    "zZ",    "a",      "A",     "~a",      "10.txt",
                      "9.txt", "a b",   "a-b",   "a_b",    "ab",    "AB"};
    const auto inOrder = [](const Names& names) {
      Names out;
      for (std::size_t i : scan::NameOrder(names)) out.push_back(names[i]);
      return out;
    };
    const auto generalOrder = [&](const Names& names) {
      Names widened = names;
      widened.push_back("\xc3\xa9t\xc3\xa9.txt");
      Names general = inOrder(widened);
      std::erase(general, widened.back());
      return general;
    };
    const Names quick = inOrder(ascii);
    QCOMPARE(quick, generalOrder(ascii));
    // Names sharing a long start, and names alike in their first eight
    // bytes past it, order the same way too.
    Names shared{"Report-Q.txt", "report-", "report-a", "REPORT-B"};
    for (const std::string& name : ascii) shared.push_back("report-" + name);
    for (const char* tail : {"aaaaaaaaaY", "AAAAAAAAAx", "aaaaaaaaa", "aaaaaaaab"}) {
      shared.push_back(std::string("report-") + tail);
    }
    QCOMPARE(inOrder(shared), generalOrder(shared));
    // The quick way lowers eight bytes at a time: the letters at the ends of
    // A-Z and the marks just outside them, at every place across two steps.
    Names edges;
    for (std::size_t place = 0; place < 17; ++place) {
      for (const char c : {'@', 'A', 'Z', '[', 'a', 'z'}) {
        std::string name(18, 'm');
        name[place] = c;
        edges.push_back(name);
      }
    }
    QCOMPARE(inOrder(edges), generalOrder(edges));
    QCOMPARE((Names{quick.begin(), quick.begin() + 5}),
             (Names{"10.txt", "9.txt", "[1].txt", "_x.txt", "`q.txt"}));
    QCOMPARE(quick.back(), std::string("~a"));
    // Names that differ only in case come in the order of their bytes.
    const auto at = [&](const std::string& name) {
      return std::find(quick.begin(), quick.end(), name) - quick.begin();
    };
    QVERIFY(at("A") < at("a") && at("AB") < at("ab") && at("Zz") < at("zZ") && at("zZ") < at("zz"));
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
};

QTEST_GUILESS_MAIN(TestNameOrder)
#include "test_name_order.moc"
