// The XDG base directory rule, once for every folder the program keeps in the
// user's home: the samples' data folder and the journals' state folder.
#include <QTest>
#include <optional>

#include "platform/posix/base_folders.h"
#include "platform/posix/posix_journal_store.h"
#include "support/process_settings.h"

using namespace tessaline;
using testsupport::EnvironmentSetting;
using Setting = std::optional<QByteArray>;  // nullopt: not set at all

// Registers the optional type so QTest::addColumn and QFETCH can carry it; a row can then tell an
// unset variable (nullopt) from one set to an empty value.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

class TestBaseFolders : public QObject {
  Q_OBJECT

 private slots:
  // Each row sets HOME and XDG_STATE_HOME and gives the state folder expected; an empty expected
  // string means no folder can be named.
  void baseFolder_data() {
    QTest::addColumn<Setting>("home");
    QTest::addColumn<Setting>("stateHome");
    QTest::addColumn<QByteArray>("expected");
    const Setting home = QByteArray("/home/u");
    QTest::newRow("xdg/absolute") << home << Setting("/srv/state") << QByteArray("/srv/state");
    QTest::newRow("xdg/trailing-separator-kept")
        << home << Setting("/srv/state/") << QByteArray("/srv/state/");
    // Only an absolute XDG value counts; a relative one, with or without a leading dot, falls back
    // to HOME plus the suffix, exactly as an empty or unset one does.
    QTest::newRow("xdg/relative-ignored")
        << home << Setting("state") << QByteArray("/home/u/.local/state");
    QTest::newRow("xdg/dot-relative-ignored")
        << home << Setting("./state") << QByteArray("/home/u/.local/state");
    QTest::newRow("xdg/empty-ignored") << home << Setting("") << QByteArray("/home/u/.local/state");
    QTest::newRow("xdg/unset") << home << Setting() << QByteArray("/home/u/.local/state");
    // Not UTF-8: the folder is named by the very bytes given.
    QTest::newRow("xdg/bytes-kept")
        << home << Setting("/srv/\xff\xfe") << QByteArray("/srv/\xff\xfe");
    QTest::newRow("home/bytes-kept")
        << Setting("/home/\xff") << Setting() << QByteArray("/home/\xff/.local/state");
    // With no usable HOME and no absolute XDG value the result is empty, never the bare suffix on
    // its own.
    QTest::newRow("home/unset") << Setting() << Setting() << QByteArray();
    QTest::newRow("home/empty") << Setting("") << Setting() << QByteArray();
    QTest::newRow("home/relative") << Setting("u") << Setting("state") << QByteArray();
    // An absolute XDG value is enough by itself: HOME is not needed then.
    QTest::newRow("home/unset-xdg-absolute")
        << Setting() << Setting("/srv/state") << QByteArray("/srv/state");
  }

  void baseFolder() {
    QFETCH(Setting, home);
    QFETCH(Setting, stateHome);
    QFETCH(QByteArray, expected);
    const EnvironmentSetting homeSetting("HOME", home);
    const EnvironmentSetting stateSetting("XDG_STATE_HOME", stateHome);
    // The suffix starts with a separator, so HOME "/home/u" and "/.local/state" join to
    // "/home/u/.local/state" with no separator added between them.
    QCOMPARE(platform::posix::BaseFolder("XDG_STATE_HOME", "/.local/state"),
             expected.toStdString());
  }

  void journalsAreKeptInTheStateFolder() {
    const EnvironmentSetting home("HOME", QByteArray("/home/u"));
    {
      // The inner block destroys this setting object before the next one for the same variable is
      // made below.
      const EnvironmentSetting state("XDG_STATE_HOME", QByteArray("/srv/state"));
      // The journal folder is the state folder with "/tessaline-works" appended, whichever way the
      // state folder was found.
      QCOMPARE(platform::posix::DefaultJournalFolder(), std::string("/srv/state/tessaline-works"));
    }
    const EnvironmentSetting state("XDG_STATE_HOME", Setting());
    QCOMPARE(platform::posix::DefaultJournalFolder(),
             std::string("/home/u/.local/state/tessaline-works"));
  }

  void noStateFolderMeansNoJournalFolder() {
    const EnvironmentSetting home("HOME", Setting());
    const EnvironmentSetting state("XDG_STATE_HOME", QByteArray("state"));
    // A relative XDG value with HOME unset leaves no state folder, and the journal folder is then
    // empty rather than "/tessaline-works" alone.
    QCOMPARE(platform::posix::DefaultJournalFolder(), std::string());
  }
};

QTEST_GUILESS_MAIN(TestBaseFolders)
#include "test_base_folders.moc"
