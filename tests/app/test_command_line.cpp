#include <QApplication>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "app/command_line.h"
#include "support/test_files.h"
#include "support/window_fixture.h"

using namespace tessaline;
using app::CommandLine;
using testsupport::PathBytes;
using Strings = std::vector<std::string>;

Q_DECLARE_METATYPE(Strings)
Q_DECLARE_METATYPE(CommandLine::Action)

namespace {

std::string WorkingFolder() { return std::filesystem::current_path().native(); }

}  // namespace

class TestCommandLine : public QObject {
  Q_OBJECT

  testsupport::WindowFixture m_fixture;

 private slots:
  // Paths and the new extension come through as the bytes given; file: URLs
  // become the paths they name; the window's paths are made absolute, as a
  // drop's are.
  void argumentsBecomeExactPaths_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<Strings>("paths");
    QTest::addColumn<std::string>("extension");
    QTest::addColumn<Strings>("filters");
    const auto window = CommandLine::Action::Window;
    const auto batch = CommandLine::Action::Batch;
    const std::string here = WorkingFolder();

    QTest::newRow("window/nothing")
        << Strings{} << window << Strings{} << std::string() << Strings{"*"};
    QTest::newRow("window/bytes that are not utf-8")
        << Strings{"/d/caf\xe9.txt", "/d/\xed\xa0\x80?.txt"} << window
        << Strings{"/d/caf\xe9.txt", "/d/\xed\xa0\x80?.txt"} << std::string() << Strings{"*"};
    QTest::newRow("window/relative")
        << Strings{"sub/./a.txt", "."} << window << Strings{here + "/sub/a.txt", here}
        << std::string() << Strings{"*"};
    QTest::newRow("window/after a double dash")
        << Strings{"--", "--to"} << window << Strings{here + "/--to"} << std::string()
        << Strings{"*"};
    QTest::newRow("url/percent-encoded bytes")
        << Strings{"file:///d/caf%E9%0A.txt"} << window << Strings{"/d/caf\xe9\n.txt"}
        << std::string() << Strings{"*"};
    QTest::newRow("url/localhost and capitals")
        << Strings{"file://localhost/d/a%20b.txt", "FILE:///d/c.txt"} << window
        << Strings{"/d/a b.txt", "/d/c.txt"} << std::string() << Strings{"*"};
    const std::string thisMachine = QSysInfo::machineHostName().toStdString();
    QTest::newRow("url/this machine's name")
        << Strings{"file://" + thisMachine + "/d/a.txt"} << window << Strings{"/d/a.txt"}
        << std::string() << Strings{"*"};
    QTest::newRow("url/this machine's name in capitals")
        << Strings{"file://" + QSysInfo::machineHostName().toUpper().toStdString() + "/d/a.txt"}
        << window << Strings{"/d/a.txt"} << std::string() << Strings{"*"};
    QTest::newRow("batch/as given") << Strings{"--to", "c\xe9", "rel/a.txt", "--dry-run"} << batch
                                    << Strings{"rel/a.txt"} << std::string("c\xe9") << Strings{"*"};
    QTest::newRow("batch/filter and url")
        << Strings{"--filter", "txt", "--to=md", "file:///d/x%FF"} << batch << Strings{"/d/x\xff"}
        << std::string("md") << Strings{"txt"};
  }

  // A filter's leading dot is dropped, and every filter given is kept.
  void filtersAreExtensionsAndAllAreKept_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<Strings>("filters");
    QTest::newRow("default/every file") << Strings{} << Strings{"*"};
    QTest::newRow("one/plain") << Strings{"--filter", "txt"} << Strings{"txt"};
    QTest::newRow("one/leading dot") << Strings{"--filter", ".txt"} << Strings{"txt"};
    QTest::newRow("one/leading dot after an equals sign")
        << Strings{"--filter=.JPG"} << Strings{"JPG"};
    QTest::newRow("one/only the first dot") << Strings{"--filter", "..x"} << Strings{".x"};
    QTest::newRow("one/wildcard with a dot") << Strings{"--filter", ".t*"} << Strings{"t*"};
    QTest::newRow("one/dot inside kept") << Strings{"--filter", "tar.gz"} << Strings{"tar.gz"};
    QTest::newRow("one/only stars") << Strings{"--filter", "**"} << Strings{"*"};
    QTest::newRow("one/a dot and stars") << Strings{"--filter", ".***"} << Strings{"*"};
    QTest::newRow("many/in the order given")
        << Strings{"--filter", "JPG", "--filter", ".jpeg", "--filter=png"}
        << Strings{"JPG", "jpeg", "png"};
  }

  void filtersAreExtensionsAndAllAreKept() {
    QFETCH(Strings, arguments);
    QFETCH(Strings, filters);
    arguments.insert(arguments.begin(), {"tessaline-works", "--to", "csv"});
    arguments.push_back("/d");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.action, CommandLine::Action::Batch);
    QCOMPARE(line.batch.filters, filters);
  }

  void argumentsBecomeExactPaths() {
    QFETCH(Strings, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(Strings, paths);
    QFETCH(std::string, extension);
    QFETCH(Strings, filters);
    arguments.insert(arguments.begin(), "tessaline-works");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.action, action);
    QCOMPARE(line.text, std::string());
    if (action == CommandLine::Action::Batch) {
      QCOMPARE(line.batch.paths, paths);
      QCOMPARE(line.batch.newExtension, extension);
      QCOMPARE(line.batch.filters, filters);
      QCOMPARE(line.batch.dryRun, arguments.back() == "--dry-run");
    } else {
      QCOMPARE(line.paths, paths);
    }
  }

  // Qt's own options, with one dash or two, go to the application object
  // with their values when a window may be made; the rest is the program's.
  void qtOptionsAreSetAsideForQt_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<Strings>("paths");
    QTest::addColumn<Strings>("qt");
    const auto window = CommandLine::Action::Window;
    const auto batch = CommandLine::Action::Batch;
    const std::string here = WorkingFolder();

    QTest::newRow("none") << Strings{"/d/a.txt"} << window << Strings{"/d/a.txt"} << Strings{};
    QTest::newRow("window/session restore")
        << Strings{"-session", "10d3f2a1", "/d/a.txt"} << window << Strings{"/d/a.txt"}
        << Strings{"-session", "10d3f2a1"};
    QTest::newRow("window/two dashes")
        << Strings{"--platform", "offscreen", "/d/a.txt", "--style", "Fusion"} << window
        << Strings{"/d/a.txt"} << Strings{"--platform", "offscreen", "--style", "Fusion"};
    QTest::newRow("window/platform's plugins and theme")
        << Strings{"-platformpluginpath", "/p", "-platformtheme", "gtk3", "-plugin", "evdev"}
        << window << Strings{}
        << Strings{"-platformpluginpath", "/p", "-platformtheme", "gtk3", "-plugin", "evdev"};
    QTest::newRow("window/first window")
        << Strings{"-qwindowgeometry", "640x480", "-qwindowtitle", "T", "-qwindowicon", "i.png"}
        << window << Strings{}
        << Strings{"-qwindowgeometry", "640x480", "-qwindowtitle", "T", "-qwindowicon", "i.png"};
    QTest::newRow("window/options without a value")
        << Strings{"-reverse", "/d/a.txt", "--widgetcount", "-testability"} << window
        << Strings{"/d/a.txt"} << Strings{"-reverse", "--widgetcount", "-testability"};
    QTest::newRow("window/values joined by an equals sign")
        << Strings{"-style=Fusion", "--stylesheet=/d/s.qss", "-qmljsdebugger=port:1234"} << window
        << Strings{}
        << Strings{"-style=Fusion", "--stylesheet=/d/s.qss", "-qmljsdebugger=port:1234"};
    QTest::newRow("window/x11")
        << Strings{"-display", ":1",    "-geometry", "640x480+0+0", "-title", "T",       "-icon",
                   "i.png",    "-name", "n",         "-visual",     "33",     "-nograb", "--dograb"}
        << window << Strings{} << Strings{"-display", ":1",    "-geometry", "640x480+0+0", "-title",
                                          "T",        "-icon", "i.png",     "-name",       "n",
                                          "-visual",  "33",    "-nograb",   "--dograb"};
    QTest::newRow("window/values that look like options")
        << Strings{"-qwindowtitle", "--to", "-platformtheme", "-reverse"} << window << Strings{}
        << Strings{"-qwindowtitle", "--to", "-platformtheme", "-reverse"};
    QTest::newRow("window/after a double dash")
        << Strings{"-reverse", "--", "-reverse", "-style"} << window
        << Strings{here + "/-reverse", here + "/-style"} << Strings{"-reverse"};
    QTest::newRow("batch/the values of the program's own options")
        << Strings{"--to", "-reverse", "--filter", "-style", "a.txt"} << batch << Strings{"a.txt"}
        << Strings{};
    QTest::newRow("ask-undo/session restore")
        << Strings{"--ask-undo", "-session", "10d3f2a1"} << CommandLine::Action::AskUndo
        << Strings{} << Strings{"-session", "10d3f2a1"};
  }

  void qtOptionsAreSetAsideForQt() {
    QFETCH(Strings, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(Strings, paths);
    QFETCH(Strings, qt);
    arguments.insert(arguments.begin(), "tessaline-works");
    qt.insert(qt.begin(), "tessaline-works");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.text, std::string());
    QCOMPARE(line.action, action);
    QCOMPARE(action == CommandLine::Action::Batch ? line.batch.paths : line.paths, paths);
    QCOMPARE(line.qtArguments, qt);
  }

  // A run without a window makes no application object: no word of it is
  // Qt's, so a file named like one of Qt's options takes no path with it.
  // An option the program does not take is named as given, with the way to
  // name such a file; after "--" every word is a path.
  void inABatchRunNoWordIsQts_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<CommandLine::Action>("action");
    QTest::addColumn<Strings>("paths");
    QTest::addColumn<std::string>("complaint");
    const auto batch = CommandLine::Action::Batch;
    const auto refused = CommandLine::Action::UsageError;
    const std::string hint = "; a file name that begins with '-' goes after '--'";
    QTest::newRow("qt-option/a file named -name")
        << Strings{"--to", "md", "-name", "a.txt", "b.txt"} << refused << Strings{}
        << "Unknown option '-name'" + hint;
    QTest::newRow("qt-option/before --to")
        << Strings{"-platform", "offscreen", "--to", "csv", "a.txt"} << refused << Strings{}
        << "Unknown option '-platform'" + hint;
    QTest::newRow("own-option/a file named -dash-start.txt")
        << Strings{"--to", "md", "-dash-start.txt"} << refused << Strings{}
        << "Unknown option '-dash-start.txt'" + hint;
    QTest::newRow("own-option/two dashes")
        << Strings{"--to", "md", "--frobnicate", "a.txt"} << refused << Strings{}
        << "Unknown option '--frobnicate'" + hint;
    QTest::newRow("after-dashes/paths")
        << Strings{"--to", "md", "--", "-name", "a.txt", "-dash-start.txt"} << batch
        << Strings{"-name", "a.txt", "-dash-start.txt"} << std::string();
    QTest::newRow("own-options/short ones together")
        << Strings{"--to", "md", "-hv", "a.txt"} << CommandLine::Action::Help << Strings{}
        << std::string();
  }
  void inABatchRunNoWordIsQts() {
    QFETCH(Strings, arguments);
    QFETCH(CommandLine::Action, action);
    QFETCH(Strings, paths);
    QFETCH(std::string, complaint);
    arguments.insert(arguments.begin(), "tessaline-works");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.action, action);
    if (action == CommandLine::Action::UsageError) {
      QCOMPARE(line.text, complaint);
      return;
    }
    QCOMPARE(line.qtArguments, Strings{"tessaline-works"});
    if (action == CommandLine::Action::Batch) QCOMPARE(line.batch.paths, paths);
  }

  // One leading dot of --to is the habit of many and is dropped, as
  // --filter's is; --hidden asks the batch to walk dot-folders too.
  void theBatchOptionsReadAsMeant_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<std::string>("extension");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<std::string>("complaint");
    QTest::newRow("to/plain") << Strings{"--to", "md"} << std::string("md") << false
                              << std::string();
    QTest::newRow("to/leading dot")
        << Strings{"--to", ".md"} << std::string("md") << false << std::string();
    QTest::newRow("to/only the first dot")
        << Strings{"--to=..md"} << std::string(".md") << false << std::string();
    QTest::newRow("to/a dot alone")
        << Strings{"--to", "."} << std::string() << false << std::string("--to needs an extension");
    QTest::newRow("hidden/asked") << Strings{"--hidden", "--to", "md"} << std::string("md") << true
                                  << std::string();
  }
  void theBatchOptionsReadAsMeant() {
    QFETCH(Strings, arguments);
    QFETCH(std::string, extension);
    QFETCH(bool, hidden);
    QFETCH(std::string, complaint);
    arguments.insert(arguments.begin(), "tessaline-works");
    arguments.push_back("/d");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.text, complaint);
    if (!complaint.empty()) return;
    QCOMPARE(line.action, CommandLine::Action::Batch);
    QCOMPARE(line.batch.newExtension, extension);
    QCOMPARE(line.batch.hiddenFolders, hidden);
  }

  // As the program's own options, a Qt option that takes a value needs one
  // (where a window may be made: a run without one has no Qt options).
  void aQtOptionWithoutItsValueIsAnError_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<std::string>("complaint");
    QTest::newRow("one dash") << Strings{"-platform"}
                              << std::string("Missing value after '-platform'.");
    QTest::newRow("two dashes") << Strings{"a.txt", "--session"}
                                << std::string("Missing value after '--session'.");
  }

  void aQtOptionWithoutItsValueIsAnError() {
    QFETCH(Strings, arguments);
    QFETCH(std::string, complaint);
    arguments.insert(arguments.begin(), "tessaline-works");
    const CommandLine line = app::ParseCommandLine(arguments);
    QCOMPARE(line.action, CommandLine::Action::UsageError);
    QCOMPARE(line.text, complaint);
  }

  // The window started with two files (one as a URL) and a folder lists what
  // dropping them together lists: the files as given, the folder's admitted
  // files, tree order.
  void theWindowTakesItsPathsAsOneDrop() {
    QVERIFY(m_fixture.Reset());
    QTemporaryDir data;
    QVERIFY(data.isValid());
    const std::string top = PathBytes(data.path());
    for (const char* name :
         {"one.txt", "two\n.log", "tree/a.txt", "tree/~lock.txt", "tree/sub/b.txt"}) {
      QVERIFY(testsupport::WriteFile(data.filePath(QString::fromUtf8(name))));
    }
    const std::string twoUrl =
        "file://" +
        QByteArray::fromStdString(top + "/two\n.log").toPercentEncoding("/").toStdString();
    Strings arguments{"tessaline-works", top + "/one.txt", twoUrl, top + "/tree"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    Strings rows;
    bool shown = false;
    app::RunHooks hooks;
    hooks.windowOptions = [&] { return m_fixture.Options({.shell = true}); };
    hooks.started = [&](app::Form1& form) {
      shown = form.isVisible();
      const platform::FileListControl& list = *form.ListView1();
      for (std::size_t row = 1; row <= list.RowCount(); ++row) rows.push_back(list.RowText(row));
      QCoreApplication::exit(0);
    };
    QCOMPARE(app::RunProgram(static_cast<int>(arguments.size()), argv.data(), hooks), 0);
    QVERIFY(shown);
    QCOMPARE(rows, (Strings{top + "/one.txt", top + "/two\n.log", top + "/tree/a.txt",
                            top + "/tree/sub/b.txt"}));
    QVERIFY(m_fixture.dialogs.messages.empty());
  }
};

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
