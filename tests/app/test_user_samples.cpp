/*
 * Tests how the program picks its Samples folder, when it treats a program folder as the user's
 * own copy, and where the user's data home lies. Each case builds a small tree of folders and
 * files inside a QTemporaryDir, calls one app function, and checks both the returned path and what
 * is left on disk afterwards. The Samples cases decide with a flag whether the copy is the user's
 * own, so the choice of folder is tested apart from the ownership check.
 */
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "app/user_samples.h"
#include "support/process_settings.h"
#include "support/test_files.h"

using namespace tessaline;
using testsupport::PathBytes;
using testsupport::ReadAll;
using testsupport::WriteFile;

// Registering std::optional<QByteArray> lets it serve as a QTest column, so dataHome_data can tell
// an unset XDG_DATA_HOME (nullopt) from one set to an empty string.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

// Which Samples folder a copy of the program uses, and the user's own copy
// that an installed one makes. Whether the copy is the user's own is handed
// in, and tested on its own.
class TestUserSamples : public QObject {
  Q_OBJECT

 private slots:
  // In the "installed/renamed-copy-kept" row, the user's copy holds only a.csv, so neither shipped
  // a.txt nor "b c.txt" is copied into it, and a.csv alone remains.
  void samplesFolder_data() {
    QTest::addColumn<bool>("usersOwnCopy");
    QTest::addColumn<QStringList>("shipped");    // empty: no Samples folder
    QTest::addColumn<QStringList>("ownBefore");  // empty: no copy yet
    QTest::addColumn<bool>("dataHomeRefused");   // a file stands where a folder goes
    QTest::addColumn<bool>("usesOwn");
    QTest::addColumn<QStringList>("ownAfter");  // empty: no copy made

    // The space in "b c.txt" checks that copying keeps a name that is more than one plain word.
    const QStringList two{QStringLiteral("a.txt"), QStringLiteral("b c.txt")};
    // A copy that is the user's own uses its shipped folder as it stands, and nothing is made
    // under the data home.
    QTest::newRow("build-tree/writable")
        << true << two << QStringList() << false << false << QStringList();
    QTest::newRow("installed/first-start") << false << two << QStringList() << false << true << two;
    QTest::newRow("installed/renamed-copy-kept")
        << false << two << QStringList{QStringLiteral("a.csv")} << false << true
        << QStringList{QStringLiteral("a.csv")};
    QTest::newRow("installed/no-shipped-samples")
        << false << QStringList() << QStringList() << false << false << QStringList();
    // A plain file at data/tessaline-works blocks the copy's folder, so the shipped folder must be
    // returned and no copy exist.
    QTest::newRow("installed/copy-cannot-be-made")
        << false << two << QStringList() << true << false << QStringList();
  }

  void samplesFolder() {
    QFETCH(bool, usersOwnCopy);
    QFETCH(QStringList, shipped);
    QFETCH(QStringList, ownBefore);
    QFETCH(bool, dataHomeRefused);
    QFETCH(bool, usesOwn);
    QFETCH(QStringList, ownAfter);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString program = temp.filePath(QStringLiteral("program"));
    const QString dataHome = temp.filePath(QStringLiteral("data"));
    const QString own = dataHome + QStringLiteral("/tessaline-works/Samples");
    QVERIFY(QDir().mkpath(program));
    for (const QString& name : shipped)
      QVERIFY(WriteFile(program + QStringLiteral("/Samples/") + name, "shipped " + name.toUtf8()));
    for (const QString& name : ownBefore)
      QVERIFY(WriteFile(own + QLatin1Char('/') + name, "own " + name.toUtf8()));
    // A file now takes the place where the tessaline-works folder would go, so making the copy's
    // folders has to fail.
    if (dataHomeRefused) QVERIFY(WriteFile(dataHome + QStringLiteral("/tessaline-works")));

    const std::string folder =
        app::SamplesFolderFor(PathBytes(program), usersOwnCopy, PathBytes(dataHome));

    QCOMPARE(folder, PathBytes(usesOwn ? own : program + QStringLiteral("/Samples")));
    // The copy exists exactly when copied names are expected, and holds exactly those names in
    // name order.
    QCOMPARE(QDir(own).exists(), !ownAfter.isEmpty());
    QCOMPARE(QDir(own).entryList(QDir::Files, QDir::Name), ownAfter);
    for (const QString& name : ownAfter) {
      // The prefix shows where each file came from: "own " for one present before the call,
      // "shipped " for one copied; a user's file overwritten by the shipped one fails here.
      const QByteArray from = ownBefore.contains(name) ? "own " : "shipped ";
      QCOMPARE(ReadAll(own + QLatin1Char('/') + name), from + name.toUtf8());
    }
    // The shipped files stay as they were, and no half-made copy is left.
    QCOMPARE(QDir(program + QStringLiteral("/Samples")).entryList(QDir::Files, QDir::Name),
             shipped);
    // When blocked, tessaline-works is a file, so there is nothing to list; otherwise it may hold
    // only Samples, or nothing, and listing hidden entries also catches any dot-named partial
    // copy.
    if (!dataHomeRefused) {
      QCOMPARE(QDir(dataHome + QStringLiteral("/tessaline-works"))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
               QDir(own).exists() ? QStringList{QStringLiteral("Samples")} : QStringList());
    }
  }

  // A copy is the user's own when the user owns its folder, may write to
  // it, and no installed package lists the folder as its own. Root may write
  // anywhere; a package's copy or another user's is still not root's own.
  void usersOwnCopy_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("own");
    QTest::newRow("build-tree/own") << QStringLiteral("own") << true;
    QTest::newRow("package/its-folder") << QStringLiteral("package") << false;
    QTest::newRow("package/lists-another-folder") << QStringLiteral("package-elsewhere") << true;
    QTest::newRow("other-user/folder") << QStringLiteral("other-user") << false;
    QTest::newRow("read-only/folder") << QStringLiteral("read-only") << false;
  }
  void usersOwnCopy() {
    QFETCH(QString, folder);
    QFETCH(bool, own);
    // An effective uid of 0 is root, which both cases below depend on.
    const bool root = ::geteuid() == 0;
    if (folder == QStringLiteral("read-only") && root) QSKIP("permissions deny nothing to root");
    if (folder == QStringLiteral("other-user") && !root) {
      QSKIP("only root can give a folder to another user");
    }
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The program folder sits at lib/tessaline-works, and a separate folder holds the package list
    // files that IsUsersOwnCopy reads.
    const QString program = temp.filePath(QStringLiteral("lib/tessaline-works"));
    const QString lists = temp.filePath(QStringLiteral("dpkg-info"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(lists));
    if (folder.startsWith(QStringLiteral("package"))) {
      const QString listed = folder == QStringLiteral("package")
                                 ? program
                                 : temp.filePath(QStringLiteral("lib/elsewhere"));
      // The list names one path per line; the "package" row lists the program folder itself, while
      // "package-elsewhere" lists only a sibling, so that folder still counts as the user's own.
      QVERIFY(WriteFile(lists + QStringLiteral("/tessaline-works.list"),
                        "/.\n/usr\n" + QFile::encodeName(listed) + "\n/usr/bin\n"));
    } else if (folder == QStringLiteral("other-user")) {
      // Giving the folder to another uid and gid requires root, hence the skip above.
      QCOMPARE(::chown(QFile::encodeName(program).constData(), 65534, 65534), 0);
    } else if (folder == QStringLiteral("read-only")) {
      // The owner may read and enter the folder but not write to it.
      QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    QCOMPARE(app::IsUsersOwnCopy(PathBytes(program), PathBytes(lists)), own);
    // Restoring the owner's write permission lets QTemporaryDir delete the tree after the
    // read-only row.
    QFile::setPermissions(program,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void dataHome_data() {
    QTest::addColumn<std::optional<QByteArray>>("xdgDataHome");  // nullopt: not set at all
    QTest::addColumn<QByteArray>("expected");
    // Only an absolute XDG_DATA_HOME is used; a relative or empty value falls back to HOME plus
    // /.local/share.
    QTest::newRow("xdg/absolute") << std::optional(QByteArray("/srv/data"))
                                  << QByteArray("/srv/data");
    QTest::newRow("xdg/relative-ignored")
        << std::optional(QByteArray("data")) << QByteArray("/home/u/.local/share");
    QTest::newRow("xdg/empty-ignored")
        << std::optional(QByteArray("")) << QByteArray("/home/u/.local/share");
    QTest::newRow("xdg/unset") << std::optional<QByteArray>() << QByteArray("/home/u/.local/share");
  }

  void dataHome() {
    QFETCH(std::optional<QByteArray>, xdgDataHome);
    QFETCH(QByteArray, expected);
    // Setting HOME to /home/u makes the fallback path predictable in each row.
    const testsupport::EnvironmentSetting home("HOME", QByteArray("/home/u"));
    const testsupport::EnvironmentSetting dataHome("XDG_DATA_HOME", xdgDataHome);
    QCOMPARE(app::UserDataHome(), expected.toStdString());
  }

  // Without a home to keep a copy in, the shipped samples are used and no
  // copy is made anywhere else.
  void noHomeMeansTheShippedSamples() {
    const testsupport::EnvironmentSetting home("HOME", std::nullopt);
    const testsupport::EnvironmentSetting dataHome("XDG_DATA_HOME", std::nullopt);
    QCOMPARE(app::UserDataHome(), std::string());

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString program = temp.filePath(QStringLiteral("program"));
    QVERIFY(WriteFile(program + QStringLiteral("/Samples/a.txt"), "shipped"));
    // With an empty data home and no own copy, the shipped Samples folder under the program is
    // returned.
    QCOMPARE(app::SamplesFolderFor(PathBytes(program), false, std::string()),
             PathBytes(program + QStringLiteral("/Samples")));
    // The temporary root must hold only program, so no copy folder was made beside it.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("program")});
  }
};

// QTEST_GUILESS_MAIN runs these slots under a QCoreApplication, because none of them needs
// widgets.
QTEST_GUILESS_MAIN(TestUserSamples)
#include "test_user_samples.moc"
