#include <QTest>

#include "app/application_title.h"

class TestApplicationTitle : public QObject {
  Q_OBJECT

 private slots:
  void title_data() {
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("title");
    QTest::newRow("product/two-words") << "Tessaline Works"
                                       << "Tessaline";
    QTest::newRow("short/loses-last-word") << "A B C"
                                           << "A B";
    QTest::newRow("long/cut-to-40") << "Alpha Beta Gamma Delta Epsilon Zeta Eta Theta Iota"
                                    << "Alpha Beta Gamma Delta Epsilon Zeta Eta";
    QTest::newRow("one-word/kept") << "Tessaline"
                                   << "Tessaline";
  }
  void title() {
    QFETCH(QString, product);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(tessaline::app::SetApplicationTitle(product.toStdString())),
             title);
  }
};

QTEST_GUILESS_MAIN(TestApplicationTitle)
#include "test_application_title.moc"
