#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <initializer_list>

#include "app/application.h"
#include "app/form1.h"
#include "app/user_samples.h"
#include "fakes/fake_dialogs.h"
#include "fakes/fake_event_loop.h"
#include "fakes/fake_shell.h"
#include "platform/qt/picture_file.h"
#include "platform/qt/qt_settings_store.h"
#include "samples/scramble.h"
#include "support/test_files.h"

using namespace tessaline;

namespace {

QString Decode(const std::string& path) { return QFile::decodeName(path.c_str()); }

QStringList Split(const QString& list) {
  return list.isEmpty() ? QStringList() : list.split(QLatin1Char('|'));
}

QStringList Words(std::initializer_list<const char*> words) {
  QStringList list;
  for (const char* word : words) list << QString::fromUtf8(word);
  return list;
}

QStringList Lines(const QByteArray& text) {
  QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
  lines.removeAll(QString());
  return lines;
}

// The ordinary user that root runs the installed program as, with setpriv.
constexpr char kOrdinaryUser[] = "nobody";

// A home of its own for one start of the installed program, owned by the
// user the program runs as.
class Home {
 public:
  explicit Home(bool asNobody) {
    for (const char* folder : {"runtime", ".config", ".local/share"})
      QDir().mkpath(m_dir.filePath(QString::fromUtf8(folder)));
    QFile::setPermissions(m_dir.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (asNobody) {
      const passwd* user = ::getpwnam(kOrdinaryUser);
      m_owned = user != nullptr;
      for (const char* folder : {"", "/runtime", "/.config", "/.local", "/.local/share"}) {
        const QByteArray path = QFile::encodeName(m_dir.path()) + folder;
        m_owned = m_owned && ::chown(path.constData(), user->pw_uid, user->pw_gid) == 0;
      }
    }
  }
  bool IsValid() const { return m_dir.isValid() && m_owned; }
  QString Path(const char* relative) const { return m_dir.filePath(QString::fromUtf8(relative)); }
  QString SettingsFile() const { return Path(".config/Quenlark.ini"); }
  QString DataHome() const { return Path(".local/share"); }

  QProcessEnvironment Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), m_dir.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(".config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), DataHome());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), Path(".cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
    return environment;
  }

 private:
  QTemporaryDir m_dir;
  bool m_owned = true;
};

}  // namespace

// Installs the build into a temporary prefix, as a packager or `cmake
// --install` would, and starts the installed program the way the desktop
// does: through the launcher in <prefix>/bin.
class TestInstall : public QObject {
  Q_OBJECT

  QTemporaryDir m_prefix;
  QString m_programFolder;

  QString Installed(const char* relative) const {
    return m_prefix.filePath(QString::fromUtf8(relative));
  }

  // Starts the installed program through the launcher, waits until start-up
  // has stored its last setting, and ends it. Answers whether it ran.
  static bool RunUntilStartedUp(QProcess& program, const QString& command,
                                const QStringList& arguments, const Home& home) {
    program.setProcessEnvironment(home.Environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(command, arguments);
    if (!program.waitForStarted()) return false;
    // The new extension is the last thing start-up stores.
    platform::qt::QtSettingsStore settings(home.SettingsFile(), QStringLiteral("Tessaline Works"));
    const bool storedOrEnded = QTest::qWaitFor(
        [&] {
          return settings.Read("New Extension").has_value() ||
                 program.state() == QProcess::NotRunning;
        },
        60000);
    const bool ran = storedOrEnded && program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished();
    return ran;
  }

 private slots:
  void initTestCase() {
    QVERIFY(m_prefix.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    // An ordinary user runs the installed copy, so its folders are made as a
    // packager makes them, open to all, whatever the umask of the test run.
    const mode_t savedUmask = ::umask(022);
    install.start(QStringLiteral(TESSALINE_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(TESSALINE_BUILD_DIR),
                   QStringLiteral("--prefix"), m_prefix.path()});
    const bool finished = install.waitForFinished(120000);
    ::umask(savedUmask);
    QVERIFY(finished);
    QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
             install.readAll().constData());
    m_programFolder = m_prefix.filePath(QStringLiteral("lib/tessaline-works"));
    // An ordinary user must be able to reach the installed copy, as in /usr.
    QVERIFY(QFile::setPermissions(
        m_prefix.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                             QFileDevice::ReadOther | QFileDevice::ExeOther |
                             QFileDevice::ReadGroup | QFileDevice::ExeGroup));
  }

  void theProgramAndItsSupportFilesShareOneFolder() {
    const QFileInfo program(m_programFolder + QStringLiteral("/tessaline-works"));
    QVERIFY(program.isFile() && program.isExecutable());
    const QFileInfo launcher(m_prefix.filePath(QStringLiteral("bin/tessaline-works")));
    QVERIFY(launcher.isSymLink());
    QCOMPARE(launcher.canonicalFilePath(), program.canonicalFilePath());

    const std::optional<QCursor> hand =
        platform::qt::LoadCursorPicture(m_programFolder + QStringLiteral("/HAND-M.CUR"));
    QVERIFY(hand);
    QCOMPARE(hand->hotSpot(), QPoint(11, 1));
    // The hot spot is on the fingertip, not on a see-through pixel.
    QVERIFY(qAlpha(hand->pixmap().toImage().pixel(11, 1)) > 0);
    QVERIFY(platform::qt::LoadCursorPicture(m_programFolder + QStringLiteral("/drag.ico")));
    QVERIFY(QDir(m_programFolder + QStringLiteral("/Samples")).entryList(QDir::Files).size() >= 3);
    QVERIFY(!QFileInfo::exists(m_programFolder + QStringLiteral("/x/o.cjs")));
  }

  void theDesktopFindsTheEntryAndItsIcon() {
    QFile entry(m_prefix.filePath(QStringLiteral("share/applications/tessaline-works.desktop")));
    QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const char* line : {"Type=Application", "Name=Tessaline Works", "Exec=tessaline-works %F",
                             "Icon=tessaline-works", "Terminal=false"}) {
      QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const QImage icon(m_prefix.filePath(
          QStringLiteral("share/icons/hicolor/%1x%1/apps/tessaline-works.png").arg(size)));
      QCOMPARE(icon.size(), QSize(size, size));
    }
  }

  void theManualPageAndTheServiceMenuAreInstalled() {
    // Compressed, as Debian's policy asks.
    QVERIFY(!QFileInfo::exists(Installed("share/man/man1/tessaline-works.1")));
    const QByteArray manualPage = Uncompressed(Installed("share/man/man1/tessaline-works.1.gz"));
    QVERIFY(manualPage.startsWith(".TH TESSALINE\\-WORKS 1 "));

    // Every option of the installed program's help, with the name of its
    // value, is explained in the manual.
    QProcess help;
    help.start(Installed("bin/tessaline-works"), {QStringLiteral("--help")});
    QVERIFY(help.waitForFinished(60000));
    QCOMPARE(help.exitCode(), 0);
    const QString helpText = QString::fromUtf8(help.readAllStandardOutput());
    // The manual's roff writes each hyphen of an option as "\-".
    const QString manualText =
        QString::fromUtf8(manualPage).replace(QStringLiteral("\\-"), QStringLiteral("-"));
    static const QRegularExpression option(
        QStringLiteral("^  (?:(-\\w), )?(--[a-z-]+)(?: <(\\w+)>)?"),
        QRegularExpression::MultilineOption);
    int options = 0;
    for (auto match = option.globalMatch(helpText); match.hasNext(); ++options) {
      const QRegularExpressionMatch found = match.next();
      const QString shortName = found.captured(1);
      const QString name = found.captured(2);
      const QString value = found.captured(3);
      QString entry;
      if (!shortName.isEmpty()) {
        entry = QStringLiteral("\n.BR %1 \", \" %2\n").arg(shortName, name);
      } else if (!value.isEmpty()) {
        entry = QStringLiteral("\n.BI %1 \" %2\"\n").arg(name, value);
      } else {
        entry = QStringLiteral("\n.B %1\n").arg(name);
      }
      QVERIFY2(manualText.contains(entry), qPrintable(entry));
    }
    QCOMPARE(options, 10);

    // KDE 6 runs only service menus that are executable.
    const QString menuPath =
        Installed("share/kio/servicemenus/tessaline-works-change-extension.desktop");
    QVERIFY(QFileInfo(menuPath).isExecutable());
    QFile menu(menuPath);
    QVERIFY(menu.open(QIODevice::ReadOnly));
    const QStringList lines = Lines(menu.readAll());
    QCOMPARE(lines.value(0), QStringLiteral("[Desktop Entry]"));
    for (const char* line :
         {"Type=Service", "MimeType=all/all;", "Actions=changeExtension;",
          "[Desktop Action changeExtension]", "Name=Change Extension with Tessaline Works…",
          "Exec=tessaline-works %F"}) {
      QVERIFY2(lines.contains(QString::fromUtf8(line)), line);
    }
  }

  // Debian's machine-readable copyright file: a header paragraph, then one
  // paragraph that covers every file, with the licence's own text since it
  // is none of the licences the format names.
  void theCopyrightIsWhereDebianLooks() {
    QFile copyright(Installed("share/doc/tessaline-works/copyright"));
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    const QList<Paragraph> paragraphs = Paragraphs(QString::fromUtf8(copyright.readAll()));
    QCOMPARE(paragraphs.size(), 2);
    QCOMPARE(paragraphs[0].value(QStringLiteral("Format")),
             QStringLiteral("https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    QCOMPARE(paragraphs[0].value(QStringLiteral("Upstream-Name")),
             QStringLiteral("Tessaline Works"));
    QCOMPARE(paragraphs[0].value(QStringLiteral("Upstream-Contact")),
             QStringLiteral("Tessaline Works <" TESSALINE_SUPPORT_ADDRESS ">"));
    QCOMPARE(paragraphs[1].value(QStringLiteral("Files")), QStringLiteral("*"));
    QVERIFY(paragraphs[1].value(QStringLiteral("Copyright")).contains(QStringLiteral("Quenlark")));
    const QStringList licence =
        paragraphs[1].value(QStringLiteral("License")).split(QLatin1Char('\n'));
    QVERIFY(licence.size() > 1 && !licence[0].isEmpty());
  }

  // Nemo and Nautilus offer the program in their menus from these files; the
  // desktop entry itself makes it the default opener of nothing.
  void theFileManagersMenusAreInstalled() {
    for (const char* path :
         {"share/nemo/actions/tessaline-works-change-extension.nemo_action",
          "share/nautilus-python/extensions/tessaline_works_change_extension.py"}) {
      QVERIFY2(QFileInfo(Installed(path)).isFile(), path);
    }
    QFile entry(Installed("share/applications/tessaline-works.desktop"));
    QVERIFY(entry.open(QIODevice::ReadOnly));
    QVERIFY(!entry.readAll().contains("MimeType"));
  }

  // The installed completion, asked as bash asks it for the word under the
  // cursor (the last of `words`), in a folder with two files and a folder.
  void bashCompletesOptionsAndPaths_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("expected");
    const QStringList longOptions =
        Words({"--ask-undo", "--by-content", "--dry-run", "--filter", "--help", "--hidden", "--to",
               "--undo", "--verbose", "--version"});
    QTest::newRow("option/all-long") << Words({"--"}) << longOptions;
    QTest::newRow("option/prefix") << Words({"--d"}) << Words({"--dry-run"});
    QTest::newRow("option/by content") << Words({"--b"}) << Words({"--by-content"});
    QTest::newRow("path/after by content") << Words({"--by-content", "o"}) << Words({"other.txt"});
    QTest::newRow("option/short") << Words({"-"}) << (longOptions + Words({"-h", "-v"}));
    QTest::newRow("option/after-path") << Words({"Same.txt", "--f"}) << Words({"--filter"});
    QTest::newRow("value/to") << Words({"--to", ""}) << QStringList();
    QTest::newRow("value/to-started") << Words({"--to", "S"}) << QStringList();
    QTest::newRow("value/filter") << Words({"--to", "csv", "--filter", "o"}) << QStringList();
    QTest::newRow("path/everything")
        << Words({""}) << Words({"-notes.txt", "Same.txt", "Samples", "other.txt"});
    QTest::newRow("path/prefix") << Words({"Sam"}) << Words({"Same.txt", "Samples"});
    QTest::newRow("path/after-value") << Words({"--to", "csv", "o"}) << Words({"other.txt"});
    QTest::newRow("path/in-folder") << Words({"Samples/"}) << Words({"Samples/inner.txt"});
    QTest::newRow("path/after-dashes")
        << Words({"--to", "csv", "--", "-"}) << Words({"-notes.txt"});
  }

  void bashCompletesOptionsAndPaths() {
    QFETCH(QStringList, words);
    QFETCH(QStringList, expected);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    for (const char* file : {"Same.txt", "other.txt", "Samples/inner.txt", "-notes.txt"})
      QVERIFY(testsupport::WriteFile(folder.filePath(QString::fromUtf8(file))));

    QProcess bash;
    bash.setWorkingDirectory(folder.path());
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"),
                           QStringLiteral("source \"$1\" && shift && complete -p tessaline-works "
                                          ">/dev/null && COMP_WORDS=(\"$@\") && "
                                          "COMP_CWORD=$(($# - 1)) && _tessaline_works && "
                                          "printf '%s\\n' \"${COMPREPLY[@]}\""),
                           QStringLiteral("bash"),
                           Installed("share/bash-completion/completions/tessaline-works"),
                           QStringLiteral("tessaline-works")} +
                   words);
    QVERIFY(bash.waitForFinished());
    QVERIFY2(bash.exitCode() == 0, bash.readAllStandardError().constData());
    QStringList offered = Lines(bash.readAllStandardOutput());
    offered.sort();
    QCOMPARE(offered, expected);
  }

  // The installed program, started through the launcher, lists the Samples
  // folder beside the real executable at start-up when it may write there.
  void theInstalledProgramFindsItsSampleFiles() {
    const Home home(false);
    QVERIFY(home.IsValid());
    QProcess program;
    QVERIFY2(RunUntilStartedUp(program, Installed("bin/tessaline-works"), {}, home),
             program.readAll().constData());

    const QString samplesFolder =
        QFileInfo(m_programFolder).canonicalFilePath() + QStringLiteral("/Samples/");
    QStringList expected;
    for (const QString& name : QDir(samplesFolder).entryList(QDir::Files))
      expected << samplesFolder + name;
    expected.sort();
    QVERIFY(!expected.isEmpty());
    QCOMPARE(StoredSamples(home), expected);
  }

  // An installed copy's folder is not the user's to write to: the program
  // lists, offers and renames a copy of the samples of the user's own, and
  // the shipped ones stay as they are. Root may write anywhere, so as root
  // the installed copy runs as an ordinary user.
  void anInstalledCopyRenamesTheUsersOwnSamples() {
    const bool asNobody = ::geteuid() == 0;
    const passwd* user = asNobody ? ::getpwnam(kOrdinaryUser) : nullptr;
    QVERIFY(!asNobody || user);
    const QString command = Installed("bin/tessaline-works");
    const QStringList arguments = asNobody
                                      ? QStringList{QStringLiteral("--reuid=%1").arg(user->pw_uid),
                                                    QStringLiteral("--regid=%1").arg(user->pw_gid),
                                                    QStringLiteral("--clear-groups"), command}
                                      : QStringList();
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions writable = readOnly | QFileDevice::WriteOwner;
    const Home home(asNobody);
    QVERIFY(home.IsValid());
    const QDir shippedFolder(m_programFolder + QStringLiteral("/Samples"));
    const QStringList shipped = shippedFolder.entryList(QDir::Files, QDir::Name);
    QVERIFY(!shipped.isEmpty());

    QVERIFY(QFile::setPermissions(m_programFolder, readOnly));
    QProcess program;
    const bool ran =
        RunUntilStartedUp(program, asNobody ? QStringLiteral("setpriv") : command, arguments, home);
    QVERIFY(QFile::setPermissions(m_programFolder, writable));
    QVERIFY2(ran, program.readAll().constData());

    const QString own = home.DataHome() + QStringLiteral("/tessaline-works/Samples/");
    QCOMPARE(QDir(own).entryList(QDir::Files, QDir::Name), shipped);
    QStringList ownPaths;
    for (const QString& name : shipped) {
      QCOMPARE(testsupport::ReadAll(own + name),
               testsupport::ReadAll(shippedFolder.filePath(name)));
      ownPaths << own + name;
    }
    QCOMPARE(StoredSamples(home), ownPaths);

    // Load Sample/Example Files and Start Renaming, in the window of the
    // copy that the installed program's settings and folders describe.
    fakes::FakeDialogs dialogs;
    dialogs.messageAnswers = {platform::MessageAnswer::Yes};
    fakes::FakeShell shell;
    app::Form1Options options;
    options.dialogs = &dialogs;
    options.shell = &shell;
    options.programFolder = testsupport::PathBytes(m_programFolder);
    options.samplesFolder = app::SamplesFolderFor(options.programFolder, false,
                                                  testsupport::PathBytes(home.DataHome()));
    options.endProcess = [] {};
    app::RealServices real;
    real.settingsFile = testsupport::PathBytes(home.SettingsFile());
    app::Form1 window(real.Complete(options));
    window.PushButton5_Click();
    QCOMPARE(shell.openedFolders, std::vector<std::string>{testsupport::PathBytes(own)});
    QCOMPARE(window.Text1()->text(), QStringLiteral("csv"));
    window.PushButton2_Click();

    QVERIFY(dialogs.ErrorReports().empty());
    QCOMPARE(dialogs.messages.back().text, std::string("Done."));
    QStringList renamed;
    for (const QString& name : shipped)
      renamed << QFileInfo(name).completeBaseName() + QStringLiteral(".csv");
    renamed.sort();
    QCOMPARE(QDir(own).entryList(QDir::Files, QDir::Name), renamed);
    QCOMPARE(shippedFolder.entryList(QDir::Files, QDir::Name), shipped);
  }

 private:
  // The paragraphs of a Debian control-style file, each a map of its fields;
  // a continuation line joins its field's value after a line break. Empty
  // when a line is not a field.
  using Paragraph = QMap<QString, QString>;
  static QList<Paragraph> Paragraphs(const QString& text) {
    QList<Paragraph> paragraphs;
    for (const QString& block : text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
      Paragraph fields;
      QString field;
      for (const QString& line : block.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char(' ')) && !field.isEmpty()) {
          fields[field] += QLatin1Char('\n') + line.mid(1);
          continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0 || line.startsWith(QLatin1Char(' '))) return {};
        field = line.left(colon);
        fields[field] = line.mid(colon + 1).trimmed();
      }
      paragraphs << fields;
    }
    return paragraphs;
  }

  // A gzip file's contents, as man reads them; empty when it is not one.
  static QByteArray Uncompressed(const QString& path) {
    QProcess gzip;
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), path});
    if (!gzip.waitForFinished(60000) || gzip.exitStatus() != QProcess::NormalExit ||
        gzip.exitCode() != 0)
      return {};
    return gzip.readAllStandardOutput();
  }

  // The sample list that start-up stored, in its own order.
  static QStringList StoredSamples(const Home& home) {
    platform::qt::QtSettingsStore settings(home.SettingsFile(), QStringLiteral("Tessaline Works"));
    const std::optional<std::string> snapshot = settings.Read("Snapshot");
    if (!snapshot) return {QStringLiteral("<no Snapshot>")};
    fakes::FakeEventLoop quiet;
    QStringList listed =
        Split(Decode(samples::UnscrambleText(*snapshot, samples::kScrambleKey, quiet)));
    listed.sort();
    return listed;
  }
};

QTEST_MAIN(TestInstall)
#include "test_install.moc"
