/*
 * Checks that Qt's standard Yes and No buttons take the labels of the default locale once the
 * application is configured, while the message text stays exactly as given. Each data row sets the
 * default locale and calls ConfigureApplication before building a message box. cleanup removes and
 * deletes the translators that are children of qApp and restores the starting locale, so one row's
 * language does not carry into the next.
 */
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include "app/application.h"

using namespace tessaline;

// Qt's own buttons follow the desktop's language; the program's texts do
// not. The translations come from Debian's qt6-translations-l10n.
class TestQtTranslations : public QObject {
  Q_OBJECT

  // The default locale the process started with, given back after each test.
  QLocale m_defaultLocale;

 private slots:
  void initTestCase() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Stops the whole run with an install hint when the German catalogue is absent, so a missing
    // package is not taken for a broken translation set-up.
    QVERIFY2(QFile::exists(folder + QStringLiteral("/qtbase_de.qm")),
             "Qt's translations are missing: apt-get install qt6-translations-l10n");
  }

  void cleanup() {
    // findChildren only finds translators parented to qApp; each one is uninstalled before it is
    // deleted.
    for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
      QCoreApplication::removeTranslator(translator);
      delete translator;
    }
    QLocale::setDefault(m_defaultLocale);
  }

  void qtButtonsFollowTheLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("translated/german") << "de_DE"
                                       << "&Ja"
                                       << "&Nein";
    QTest::newRow("translated/french") << "fr_FR"
                                       << "&Oui"
                                       << "&Non";
    QTest::newRow("english/british") << "en_GB"
                                     << "&Yes"
                                     << "&No";
    // Welsh is expected to fall back to Qt's built-in English labels.
    QTest::newRow("untranslated/welsh") << "cy_GB"
                                        << "&Yes"
                                        << "&No";
  }

  void qtButtonsFollowTheLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    // The default locale is set before ConfigureApplication, because the test expects
    // configuration to pick up whatever locale is then the default.
    QLocale::setDefault(QLocale(locale));
    app::ConfigureApplication(*qApp);

    const QString question = QStringLiteral("Would you like this software to open the folder?");
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tessaline"), question,
                    QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text(), yes);
    QCOMPARE(box.button(QMessageBox::No)->text(), no);
    // The question passes through untranslated; only Qt's own button labels change.
    QCOMPARE(box.text(), question);
  }
};

QTEST_MAIN(TestQtTranslations)
#include "test_qt_translations.moc"
