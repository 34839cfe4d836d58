// Runs the built program itself, without a display: options, exit codes and
// the batch mode on real files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include "support/content_samples.h"
#include "support/process_settings.h"
#include "support/test_files.h"

using tessaline::testsupport::PathBytes;
using Strings = std::vector<std::string>;

Q_DECLARE_METATYPE(Strings)

namespace {

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Arguments are handed over as bytes: QProcess would encode a QString
// argument as UTF-8, so the arguments travel through the shell's $'...'
// quoting, which names any byte.
std::string ShellWord(const std::string& argument) {
  std::string word = "$'";
  static const char kHex[] = "0123456789abcdef";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    word += "\\x";
    word += kHex[byte >> 4];
    word += kHex[byte & 0x0F];
  }
  return word + "'";
}

// `redirect` is shell text for the program's streams, such as ">/dev/full".
Result Run(const Strings& arguments, const QString& folder = QDir::currentPath(),
           const std::string& redirect = {}) {
  std::string command = "exec " + ShellWord(TESSALINE_PROGRAM);
  for (const std::string& argument : arguments) command += " " + ShellWord(argument);
  command += " " + redirect;
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // No display of any kind: a window would fail to start.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    environment.remove(QString::fromUtf8(name));
  }
  program.setProcessEnvironment(environment);
  program.setWorkingDirectory(folder);
  program.start(QStringLiteral("bash"), {QStringLiteral("-c"), QString::fromStdString(command)});
  Result result;
  if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
    return result;
  result.exitCode = program.exitCode();
  result.out = program.readAllStandardOutput().toStdString();
  result.err = program.readAllStandardError().toStdString();
  return result;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

Strings Lines(const std::string& text) {
  Strings lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Every file below the folder with its content, as "name=content", sorted.
// By the bytes of the names: not every name here is UTF-8.
Strings Tree(const std::string& folder) {
  Strings entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path());
    const std::string content((std::istreambuf_iterator<char>(file)),
                              std::istreambuf_iterator<char>());
    entries.push_back(entry.path().native().substr(folder.size() + 1) + "=" + content);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

const std::string kHint = "Try 'tessaline-works --help' for more information.";

// The program started with its standard output into a pipe of the
// smallest size, which the test reads from (or stops reading from) as it
// likes, and its error stream into another.
class Piped {
 public:
  Piped(const Strings& arguments, const QString& folder) {
    int out[2];
    int err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
    ::fcntl(out[0], F_SETPIPE_SZ, 4096);
    m_out = out[0];
    m_err = err[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    const QByteArray where = QFile::encodeName(folder);
    posix_spawn_file_actions_addchdir_np(&actions, where.constData());
    Strings words{TESSALINE_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&m_pid, TESSALINE_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
      m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
  }
  ~Piped() {
    CloseOutput();
    if (m_err >= 0) ::close(m_err);
    if (m_pid > 0) Wait();
  }
  Piped(const Piped&) = delete;
  Piped& operator=(const Piped&) = delete;

  bool Started() const { return m_pid > 0; }
  pid_t Pid() const { return m_pid; }
  // What the output pipe holds and the program has not had read yet.
  int Waiting() const {
    int bytes = 0;
    return ::ioctl(m_out, FIONREAD, &bytes) == 0 ? bytes : -1;
  }
  // Reads the output until a whole line has come.
  std::string ReadLine() {
    std::string text;
    char buffer[4096];
    while (text.find('\n') == std::string::npos) {
      const ssize_t got = ::read(m_out, buffer, sizeof buffer);
      if (got <= 0) break;
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text.substr(0, text.find('\n'));
  }
  std::string ReadOutput() { return ReadAll(m_out); }
  std::string ReadErrors() { return ReadAll(m_err); }
  void CloseOutput() {
    if (m_out >= 0) ::close(m_out);
    m_out = -1;
  }
  // The exit code, or -1 when the program did not end by itself.
  int Wait() {
    int status = 0;
    const pid_t pid = std::exchange(m_pid, -1);
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  static std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }

  pid_t m_pid = -1;
  int m_out = -1;
  int m_err = -1;
};

}  // namespace

class TestProgramOptions : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> m_data;
  std::unique_ptr<QTemporaryDir> m_state;
  std::unique_ptr<tessaline::testsupport::EnvironmentSetting> m_stateHome;

  std::string Top() const { return PathBytes(m_data->path()); }

  // Files for the batch runs, each holding its own name.
  void MakeFiles() {
    for (const std::string name :
         {"a.txt", "b.csv", "c.txt", "c.csv", "d.txt", "d.log", "caf\xe9.txt", "two\nlines.txt",
          "tree/e.txt", "tree/~lock.txt", "tree/sub/f.TXT", "tree/sub/g.log"}) {
      const std::filesystem::path path(Top() + "/" + name);
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << name;
    }
  }

 private slots:
  void init() {
    m_data = std::make_unique<QTemporaryDir>();
    QVERIFY(m_data->isValid());
    // The journals of these runs stay in a folder of the test's own, beside
    // the files it renames.
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    m_stateHome = std::make_unique<tessaline::testsupport::EnvironmentSetting>(
        "XDG_STATE_HOME", QFile::encodeName(m_state->path()));
  }

  // Some names here are not UTF-8, which QDir cannot remove.
  void cleanup() {
    m_stateHome.reset();
    std::filesystem::remove_all(Top());
  }

  void optionsGiveTheirExitCodeAndFirstLine_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<std::string>("out");
    QTest::addColumn<std::string>("err");
    const std::string usage = "Usage: tessaline-works [options] [path...]";
    const std::string version = std::string("tessaline-works ") + TESSALINE_VERSION;
    QTest::newRow("help/long") << Strings{"--help"} << 0 << usage << std::string();
    QTest::newRow("help/short") << Strings{"-h"} << 0 << usage << std::string();
    QTest::newRow("help/with other options")
        << Strings{"--to", "csv", "-h"} << 0 << usage << std::string();
    QTest::newRow("version/long") << Strings{"--version"} << 0 << version << std::string();
    QTest::newRow("version/short") << Strings{"-v"} << 0 << version << std::string();
    const std::string dashes = "; a file name that begins with '-' goes after '--'";
    QTest::newRow("usage/unknown option")
        << Strings{"--frobnicate", "x"} << 2 << std::string()
        << "tessaline-works: Unknown option '--frobnicate'" + dashes;
    QTest::newRow("usage/unknown short option")
        << Strings{"-q"} << 2 << std::string() << "tessaline-works: Unknown option '-q'" + dashes;
    QTest::newRow("usage/a name that begins with a dash")
        << Strings{"--to", "md", "-dash-start.txt"} << 2 << std::string()
        << "tessaline-works: Unknown option '-dash-start.txt'" + dashes;
    QTest::newRow("usage/--hidden without --to")
        << Strings{"--hidden", "x"} << 2 << std::string()
        << std::string("tessaline-works: --hidden needs --to or --by-content");
    QTest::newRow("usage/missing --to")
        << Strings{"--dry-run", "x"} << 2 << std::string()
        << std::string("tessaline-works: --dry-run and --filter need --to or --by-content");
    QTest::newRow("usage/--verbose without --to")
        << Strings{"--verbose", "x"} << 2 << std::string()
        << std::string("tessaline-works: --verbose needs --to or --by-content");
    QTest::newRow("usage/--to without its value")
        << Strings{"--to"} << 2 << std::string()
        << std::string("tessaline-works: Missing value after '--to'.");
    QTest::newRow("usage/empty extension")
        << Strings{"--to", "", "x"} << 2 << std::string()
        << std::string("tessaline-works: --to needs an extension");
    QTest::newRow("usage/empty extension after an equals sign")
        << Strings{"--to=", "x"} << 2 << std::string()
        << std::string("tessaline-works: --to needs an extension");
    QTest::newRow("usage/slash in the extension")
        << Strings{"--to", "a/b", "x"} << 2 << std::string()
        << std::string("tessaline-works: the new extension may not contain \"/\"");
    QTest::newRow("usage/no paths")
        << Strings{"--to", "csv"} << 2 << std::string()
        << std::string("tessaline-works: --to needs at least one file or folder");
    QTest::newRow("usage/--to with --by-content")
        << Strings{"--to", "csv", "--by-content", "x"} << 2 << std::string()
        << std::string("tessaline-works: --to and --by-content cannot be given together");
    QTest::newRow("usage/--by-content without paths")
        << Strings{"--by-content", "--dry-run"} << 2 << std::string()
        << std::string("tessaline-works: --by-content needs at least one file or folder");
    QTest::newRow("usage/undo with --by-content")
        << Strings{"--undo", "--by-content"} << 2 << std::string()
        << std::string("tessaline-works: --undo and --ask-undo take no other options and no paths");
    QTest::newRow("usage/url of another computer")
        << Strings{"--to", "csv", "file://elsewhere/x"} << 2 << std::string()
        << std::string("tessaline-works: file://elsewhere/x: not a file of this computer");
    QTest::newRow("usage/undo with paths")
        << Strings{"--undo", "x"} << 2 << std::string()
        << std::string("tessaline-works: --undo and --ask-undo take no other options and no paths");
    QTest::newRow("qt/session restore beside --version")
        << Strings{"-session", "10d3f2a1", "--version"} << 0 << version << std::string();
    QTest::newRow("qt/options of the window beside --undo")
        << Strings{"--platform", "offscreen", "-reverse", "--undo", "-style=Fusion"} << 1
        << std::string() << std::string("There is no run to undo.");
    QTest::newRow("qt/without its value")
        << Strings{"-style"} << 2 << std::string()
        << std::string("tessaline-works: Missing value after '-style'.");
    QTest::newRow("undo/nothing to undo")
        << Strings{"--undo"} << 1 << std::string() << std::string("There is no run to undo.");
  }

  void optionsGiveTheirExitCodeAndFirstLine() {
    QFETCH(Strings, arguments);
    QFETCH(int, exitCode);
    QFETCH(std::string, out);
    QFETCH(std::string, err);
    const Result result = Run(arguments, m_data->path());
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(FirstLine(result.out), out);
    QCOMPARE(FirstLine(result.err), err);
    if (exitCode == 2) QCOMPARE(Lines(result.err), (Strings{err, kHint}));
  }

  void helpNamesEveryOption() {
    const Result result = Run({"--help"});
    for (const char* option : {"-h, --help", "-v, --version", "--to <ext>", "--by-content",
                               "--dry-run", "--filter <ext>", "--verbose", "--hidden", "--undo",
                               "--ask-undo", "-platform", "-session", "-- -notes.txt"}) {
      QVERIFY2(result.out.find(option) != std::string::npos, option);
    }
  }

  // Renamed, unchanged, an existing name kept, two files wanting one name,
  // names that are not UTF-8 or hold a newline, a folder walked: each file
  // ends up as it should and each failure is one line.
  void aBatchRunRenamesWhatItSafelyCan() {
    MakeFiles();
    const std::string top = Top();
    const Result result = Run(
        {"--to", "csv", "a.txt", "b.csv", "c.txt", "d.txt", "d.log",
         "file://" +
             QByteArray::fromStdString(top + "/caf\xe9.txt").toPercentEncoding("/").toStdString(),
         "two\nlines.txt", "tree"},
        m_data->path());
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(Lines(result.err),
             (Strings{"c.txt: a file with the new name already exists",
                      "d.txt: another listed file would get the same new name",
                      "d.log: another listed file would get the same new name"}));
    QCOMPARE(result.out, std::string("renamed 6, unchanged 1, skipped 1, failed 3\n"));
    QCOMPARE(Tree(Top()), (Strings{"a.csv=a.txt", "b.csv=b.csv", "c.csv=c.csv", "c.txt=c.txt",
                                   "caf\xe9.csv=caf\xe9.txt", "d.log=d.log", "d.txt=d.txt",
                                   "tree/e.csv=tree/e.txt", "tree/sub/f.csv=tree/sub/f.TXT",
                                   "tree/sub/g.csv=tree/sub/g.log", "tree/~lock.txt=tree/~lock.txt",
                                   "two\nlines.csv=two\nlines.txt"}));
  }

  void aDryRunShowsEveryChangeAndMakesNone() {
    MakeFiles();
    const Strings before = Tree(Top());
    const Result result = Run({"--to", "csv", "--dry-run", "--filter", "txt", "a.txt", "c.txt",
                               "caf\xe9.txt", "two\nlines.txt", "tree"},
                              m_data->path());
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(Lines(result.out),
             (Strings{"a.txt -> a.csv", "$'caf\\xe9.txt' -> $'caf\\xe9.csv'",
                      "$'two\\nlines.txt' -> $'two\\nlines.csv'", "tree/e.txt -> tree/e.csv",
                      "tree/sub/f.TXT -> tree/sub/f.csv",
                      "would rename 5, unchanged 0, skipped 1, failed 1"}));
    QCOMPARE(Lines(result.err), (Strings{"c.txt: a file with the new name already exists"}));
    QCOMPARE(Tree(Top()), before);
  }

  // A folder's walk leaves out a "~" name, a hidden file and a name that is
  // not UTF-8: the closing line counts them, and --verbose names each with
  // its reason; the run's lines stay as they were.
  void skippedFilesAreCountedAndNamedOnRequest_data() {
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<Strings>("err");
    QTest::newRow("quiet") << false << Strings{};
    QTest::newRow("verbose") << true
                             << Strings{"tree/.hidden.txt: skipped (hidden file)",
                                        "$'tree/caf\\xe9.txt': skipped (name is not UTF-8)",
                                        "tree/~lock.txt: skipped (name begins with ~)"};
  }

  void skippedFilesAreCountedAndNamedOnRequest() {
    QFETCH(bool, verbose);
    QFETCH(Strings, err);
    MakeFiles();
    for (const std::string name : {"tree/.hidden.txt", "tree/caf\xe9.txt"}) {
      std::ofstream(Top() + "/" + name) << name;
    }
    Strings arguments{"--to", "csv", "--dry-run", "tree"};
    if (verbose) arguments.insert(arguments.begin(), "--verbose");
    const Result result = Run(arguments, m_data->path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.out),
             (Strings{"tree/e.txt -> tree/e.csv", "tree/sub/f.TXT -> tree/sub/f.csv",
                      "tree/sub/g.log -> tree/sub/g.csv",
                      "would rename 3, unchanged 0, skipped 3, failed 0"}));
    QCOMPARE(Lines(result.err), err);
  }

  // "--filter .txt" is "--filter txt", and a second filter adds its files.
  void filtersTakeADotAndAddUp() {
    MakeFiles();
    const Result result =
        Run({"--to", "csv", "--dry-run", "--filter", ".txt", "--filter", "LOG", "tree"},
            m_data->path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.out),
             (Strings{"tree/e.txt -> tree/e.csv", "tree/sub/f.TXT -> tree/sub/f.csv",
                      "tree/sub/g.log -> tree/sub/g.csv",
                      "would rename 3, unchanged 0, skipped 1, failed 0"}));
    QCOMPARE(result.err, std::string());
  }

  // Output that cannot be written fails the run, and says why on the error
  // stream; a run's renames are still made and recorded (with the output
  // closed, the journal must not take its place).
  void outputThatCannotBeWrittenFails_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<std::string>("redirect");
    QTest::addColumn<std::string>("cause");
    QTest::addColumn<Strings>("tree");
    const std::string full = ">/dev/full";
    const std::string closed = ">&-";
    const std::string noSpace = "No space left on device";
    const std::string badStream = "Bad file descriptor";
    const Strings renamed{"a.csv=a.txt", "b.csv=b.csv"};
    const Strings untouched{"a.txt=a.txt", "b.csv=b.csv"};
    QTest::newRow("full/help") << Strings{"--help"} << full << noSpace << untouched;
    QTest::newRow("full/version") << Strings{"--version"} << full << noSpace << untouched;
    QTest::newRow("full/dry run") << Strings{"--to", "csv", "--dry-run", "a.txt"} << full << noSpace
                                  << untouched;
    QTest::newRow("full/run") << Strings{"--to", "csv", "a.txt"} << full << noSpace << renamed;
    QTest::newRow("closed/help") << Strings{"--help"} << closed << badStream << untouched;
    QTest::newRow("closed/version") << Strings{"-v"} << closed << badStream << untouched;
    QTest::newRow("closed/dry run")
        << Strings{"--to", "csv", "--dry-run", "a.txt"} << closed << badStream << untouched;
    QTest::newRow("closed/run") << Strings{"--to", "csv", "a.txt"} << closed << badStream
                                << renamed;
  }

  void outputThatCannotBeWrittenFails() {
    QFETCH(Strings, arguments);
    QFETCH(std::string, redirect);
    QFETCH(std::string, cause);
    QFETCH(Strings, tree);
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    for (const char* name : {"a.txt", "b.csv"}) std::ofstream(Top() + "/" + name) << name;
    const Result result = Run(arguments, m_data->path(), redirect);
    QCOMPARE(result.exitCode, 1);
    QCOMPARE(result.out, std::string());
    QCOMPARE(Lines(result.err), (Strings{"tessaline-works: write error: " + cause}));
    QCOMPARE(Tree(Top()), tree);
    if (tree == Strings{"a.txt=a.txt", "b.csv=b.csv"}) return;
    const Result undo = Run({"--undo"}, m_state->path());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(Tree(Top()), (Strings{"a.txt=a.txt", "b.csv=b.csv"}));
  }

  // The undo's closing line is output like any other.
  void anUndoWhoseOutputIsLostFails() {
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    MakeFiles();
    const Strings before = Tree(Top());
    QCOMPARE(Run({"--to", "csv", "a.txt"}, m_data->path()).exitCode, 0);
    const Result undo = Run({"--undo"}, m_state->path(), ">/dev/full");
    QCOMPARE(undo.exitCode, 1);
    QCOMPARE(Lines(undo.err), (Strings{"tessaline-works: write error: No space left on device"}));
    QCOMPARE(Tree(Top()), before);
  }

  // The run is given relative paths; the undo starts in another folder and
  // still finds every file.
  void aBatchRunIsUndoneFromTheCommandLine() {
    MakeFiles();
    const Strings before = Tree(Top());
    QCOMPARE(Run({"--to", "csv", "a.txt", "two\nlines.txt", "tree"}, m_data->path()).exitCode, 0);
    QVERIFY(Tree(Top()) != before);

    const Result undo = Run({"--undo"}, m_state->path());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(undo.err, std::string());
    QCOMPARE(Tree(Top()), before);

    const Result again = Run({"--undo"}, m_state->path());
    QCOMPARE(again.exitCode, 1);
    QCOMPARE(FirstLine(again.err), std::string("There is no run to undo."));
  }

  // Every way a user can name the files of a run (dots, "..", a URL, a
  // folder reached through a link, a path relative to "/") gives a run that
  // --undo, started anywhere, puts back in full.
  void everyFormOfAPathIsUndone_data() {
    QTest::addColumn<std::string>("where");  // the run's working folder, below the top
    QTest::addColumn<Strings>("arguments");  // "TOP" stands for the top folder
    QTest::newRow("dot/the-working-folder") << std::string("photos") << Strings{"."};
    QTest::newRow("dot-dot/the-parent") << std::string("photos/sub") << Strings{".."};
    QTest::newRow("dot/a-file") << std::string("photos") << Strings{"./a.txt"};
    QTest::newRow("dot-dot/inside-a-path") << std::string("photos") << Strings{"sub/../a.txt"};
    QTest::newRow("dot/absolute") << std::string() << Strings{"TOP/photos/./a.txt"};
    QTest::newRow("url/with-dots") << std::string() << Strings{"file://TOP/photos/./sub/../a.txt"};
    QTest::newRow("link/a-folder-reached-through-one")
        << std::string() << Strings{"TOP/link/c.txt"};
    QTest::newRow("link/dot-dot-after-one") << std::string() << Strings{"TOP/link/../a.txt"};
    QTest::newRow("relative/from-the-root") << std::string("/") << Strings{"TOP/photos/b.txt"};
  }
  void everyFormOfAPathIsUndone() {
    QFETCH(std::string, where);
    QFETCH(Strings, arguments);
    for (const char* name : {"photos/a.txt", "photos/b.txt", "photos/sub/c.txt"}) {
      QVERIFY(tessaline::testsupport::WriteFile(QString::fromStdString(Top() + "/" + name), name));
    }
    // The link leads into photos/sub, so that its ".." is photos, not the top.
    QCOMPARE(::symlink((Top() + "/photos/sub").c_str(), (Top() + "/link").c_str()), 0);
    const Strings before = Tree(Top());
    for (std::string& argument : arguments) {
      const std::size_t top = argument.find("TOP");
      if (top == std::string::npos) continue;
      std::string root = Top();
      // From "/", a relative path: the top without its leading separator.
      if (where == "/") root.erase(0, 1);
      argument.replace(top, 3, root);
    }
    const QString folder =
        where == "/" ? QStringLiteral("/") : QString::fromStdString(Top() + "/" + where);
    Strings run{"--to", "md"};
    run.insert(run.end(), arguments.begin(), arguments.end());
    const Result renamed = Run(run, folder);
    QCOMPARE(QString::fromStdString(renamed.err), QString());
    QCOMPARE(renamed.exitCode, 0);
    QVERIFY(Tree(Top()) != before);

    const Result undo = Run({"--undo"}, m_state->path());
    QCOMPARE(QString::fromStdString(undo.err), QString());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(Tree(Top()), before);
  }

  // A file named like an option (here one of Qt's) is never read as one in
  // a run without a window: the run is refused and says how to name it, and
  // after "--" it is renamed with the others.
  void aFileNamedLikeAnOptionIsNamedAfterTheDashes() {
    for (const char* name : {"-name", "a.txt", "b.txt"}) std::ofstream(Top() + "/" + name) << name;
    const Strings before = Tree(Top());
    const Result refused = Run({"--to", "md", "-name", "a.txt", "b.txt"}, m_data->path());
    QCOMPARE(refused.exitCode, 2);
    QCOMPARE(FirstLine(refused.err),
             std::string("tessaline-works: Unknown option '-name'; a file name that begins with "
                         "'-' goes after '--'"));
    QCOMPARE(Tree(Top()), before);

    const Result renamed = Run({"--to", "md", "--", "-name", "a.txt", "b.txt"}, m_data->path());
    QCOMPARE(renamed.exitCode, 0);
    QCOMPARE(renamed.out, std::string("renamed 3, unchanged 0, skipped 0, failed 0\n"));
    QCOMPARE(Tree(Top()), (Strings{"-name.md=-name", "a.md=a.txt", "b.md=b.txt"}));
  }

  // Folders whose names begin with a dot below a named folder hold
  // programs' own state (a git repository's): they are passed over with all
  // they hold, unless named themselves or asked for with --hidden; with
  // --verbose each folder passed over is named with its reason.
  void dotFoldersAreLeftAloneUnlessAskedFor_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<Strings>("out");
    QTest::addColumn<Strings>("err");
    QTest::newRow("dot-folder/below") << Strings{"--to", "md", "--dry-run", "project"}
                                      << Strings{"project/notes.txt -> project/notes.md",
                                                 "would rename 1, unchanged 0, skipped 0, failed 0"}
                                      << Strings{};
    QTest::newRow("dot-folder/named")
        << Strings{"--to", "md", "--dry-run", "project/.git"}
        << Strings{"project/.git/HEAD -> project/.git/HEAD.md",
                   "project/.git/refs/main -> project/.git/refs/main.md",
                   "would rename 2, unchanged 0, skipped 0, failed 0"}
        << Strings{};
    QTest::newRow("dot-folder/--hidden")
        << Strings{"--to", "md", "--dry-run", "--hidden", "project"}
        << Strings{"project/notes.txt -> project/notes.md",
                   "project/.git/HEAD -> project/.git/HEAD.md",
                   "project/.git/refs/main -> project/.git/refs/main.md",
                   "would rename 3, unchanged 0, skipped 0, failed 0"}
        << Strings{};
    QTest::newRow("verbose/each folder passed over")
        << Strings{"--to", "md", "--dry-run", "--verbose", "project"}
        << Strings{"project/notes.txt -> project/notes.md",
                   "would rename 1, unchanged 0, skipped 0, failed 0"}
        << Strings{"$'project/tab\\tname/': skipped folder (name holds a control character)",
                   "project/.git/: skipped folder (hidden folder)",
                   "project/why?/: skipped folder (name holds ?)"};
  }
  void dotFoldersAreLeftAloneUnlessAskedFor() {
    QFETCH(Strings, arguments);
    QFETCH(Strings, out);
    QFETCH(Strings, err);
    for (const std::string name :
         {"project/notes.txt", "project/.git/HEAD", "project/.git/refs/main", "project/why?/c.txt",
          "project/tab\tname/d.txt"}) {
      const std::filesystem::path path(Top() + "/" + name);
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << name;
    }
    const Result result = Run(arguments, m_data->path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Lines(result.out), out);
    Strings errors = Lines(result.err);
    std::sort(errors.begin(), errors.end());
    QCOMPARE(errors, err);
  }

  // A run by content follows the command line's rules as a run with --to
  // does: a file named like an option goes after "--", the folders whose
  // names begin with a dot are left alone unless asked for, and --verbose
  // names each rename and each folder passed over.
  void aRunByContentFollowsTheCommandLinesRules_data() {
    QTest::addColumn<Strings>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<Strings>("out");
    QTest::addColumn<Strings>("err");
    QTest::newRow("dashes/refused")
        << Strings{"--by-content", "--dry-run", "-name", "a.txt"} << 2 << Strings{}
        << Strings{
               "tessaline-works: Unknown option '-name'; a file name that begins with '-' "
               "goes after '--'",
               "Try 'tessaline-works --help' for more information."};
    QTest::newRow("dashes/after") << Strings{"--by-content", "--dry-run", "--", "-name", "a.txt"}
                                  << 0
                                  << Strings{"-name -> -name.jpg", "a.txt -> a.jpg",
                                             "would rename 2, unchanged 0, skipped 0, failed 0"}
                                  << Strings{};
    QTest::newRow("dot-folder/below, verbose")
        << Strings{"--by-content", "--verbose", "project"} << 0
        << Strings{"project/notes.txt -> project/notes.pdf",
                   "renamed 1, unchanged 0, skipped 0, failed 0"}
        << Strings{"project/.git/: skipped folder (hidden folder)"};
    QTest::newRow("dot-folder/--hidden")
        << Strings{"--by-content", "--dry-run", "--hidden", "project"} << 0
        << Strings{"project/notes.txt -> project/notes.pdf",
                   "project/.git/HEAD -> project/.git/HEAD.jpg",
                   "would rename 2, unchanged 0, skipped 0, failed 0"}
        << Strings{};
  }
  void aRunByContentFollowsTheCommandLinesRules() {
    using tessaline::testsupport::Sample;
    QFETCH(Strings, arguments);
    QFETCH(int, exitCode);
    QFETCH(Strings, out);
    QFETCH(Strings, err);
    const std::pair<const char*, Sample> files[] = {
        {"-name", Sample::Jpeg},
        {"a.txt", Sample::Jpeg},
        {"project/notes.txt", Sample::Pdf},
        {"project/.git/HEAD", Sample::Jpeg},
    };
    for (const auto& [name, sample] : files) {
      QVERIFY(tessaline::testsupport::WriteFile(m_data->filePath(QString::fromUtf8(name)),
                                                tessaline::testsupport::SampleBytes(sample)));
    }
    const Result result = Run(arguments, m_data->path());
    QCOMPARE(result.exitCode, exitCode);
    QCOMPARE(Lines(result.out), out);
    QCOMPARE(Lines(result.err), err);
  }

  // A run leaves a git repository inside the folder it renames as it was.
  void aRunLeavesARepositoryAlone() {
    for (const std::string name :
         {"project/notes.txt", "project/.git/HEAD", "project/.git/config"}) {
      const std::filesystem::path path(Top() + "/" + name);
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << name;
    }
    const Result result = Run({"--to", "md", "project"}, m_data->path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(Tree(Top()), (Strings{"project/.git/HEAD=project/.git/HEAD",
                                   "project/.git/config=project/.git/config",
                                   "project/notes.md=project/notes.txt"}));
  }

  // "--to .md" is "--to md"; "--filter '**'" takes what "*" takes.
  void habitsOfTheCommandLineAreUnderstood() {
    for (const char* name : {"notes.txt", "README"}) std::ofstream(Top() + "/" + name) << name;
    const Result dotted = Run({"--to", ".md", "--dry-run", "notes.txt"}, m_data->path());
    QCOMPARE(Lines(dotted.out), (Strings{"notes.txt -> notes.md",
                                         "would rename 1, unchanged 0, skipped 0, failed 0"}));
    const Result stars = Run({"--to", "md", "--dry-run", "--filter", "**", "."}, m_data->path());
    QCOMPARE(Lines(stars.out), (Strings{"./notes.txt -> ./notes.md", "./README -> ./README.md",
                                        "would rename 2, unchanged 0, skipped 0, failed 0"}));
  }

  // A reader that goes away after one line (| head -1) does not end the
  // run: every file is renamed, the lost output is said on the error
  // stream, and the exit status is 1.
  void aVerboseRunIntoAPipeClosedAfterOneLineFinishes() {
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) {
      std::ofstream(Top() + "/a-file-with-a-rather-longer-name-" + std::to_string(i) + ".txt") << i;
    }
    Piped program({"--to", "md", "--verbose", "."}, m_data->path());
    QVERIFY(program.Started());
    const std::string first = program.ReadLine();
    QVERIFY2(first.find(" -> ") != std::string::npos, first.c_str());
    program.CloseOutput();
    const std::string errors = program.ReadErrors();
    QCOMPARE(program.Wait(), 1);
    QCOMPARE(Lines(errors), Strings{"tessaline-works: write error: Broken pipe"});
    const Strings tree = Tree(Top());
    QCOMPARE(std::count_if(
                 tree.begin(), tree.end(),
                 [](const std::string& entry) { return entry.find(".md=") != std::string::npos; }),
             std::ptrdiff_t{kFiles});
  }

  // Ctrl+C stops a run at its next file: the journal ends as at any end, the
  // run says how far it came and exits 130, and --undo puts back every file
  // it renamed.
  void anInterruptStopsTheRunAndUndoPutsItBack() {
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) {
      std::filesystem::create_directories(Top() + "/run");
      std::ofstream(Top() + "/run/a-file-with-a-rather-longer-name-" + std::to_string(i) + ".txt")
          << i;
    }
    const Strings before = Tree(Top());
    Piped program({"--to", "md", "--verbose", "run"}, m_data->path());
    QVERIFY(program.Started());
    // The pipe is full: the run is under way and cannot be done yet.
    QVERIFY(QTest::qWaitFor([&] { return program.Waiting() >= 4096; }, 30000));
    QCOMPARE(::kill(program.Pid(), SIGINT), 0);
    const Strings out = Lines(program.ReadOutput());
    const Strings errors = Lines(program.ReadErrors());
    QCOMPARE(program.Wait(), 130);

    QCOMPARE(errors.size(), std::size_t{1});
    std::size_t done = 0;
    std::size_t total = 0;
    QCOMPARE(std::sscanf(errors[0].c_str(), "stopped after %zu of %zu files;", &done, &total), 2);
    QCOMPARE(errors[0], "stopped after " + std::to_string(done) + " of " + std::to_string(kFiles) +
                            " files; tessaline-works --undo puts them back");
    QVERIFY(done > 0 && done < total);
    QCOMPARE(out.back(), "renamed " + std::to_string(done) + ", unchanged 0, skipped 0, failed 0");
    const Strings tree = Tree(Top());
    QCOMPARE(std::size_t(std::count_if(
                 tree.begin(), tree.end(),
                 [](const std::string& entry) { return entry.find(".md=") != std::string::npos; })),
             done);

    const Result undo = Run({"--undo"}, m_state->path());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(Tree(Top()), before);
  }

  void aRunWithoutFailuresEndsWithZero() {
    MakeFiles();
    const Result result = Run({"--to", "md", "a.txt", "tree/sub"}, m_data->path());
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.err, std::string());
    QCOMPARE(result.out, std::string("renamed 3, unchanged 0, skipped 0, failed 0\n"));
  }

  // A tree of files that hold what they hold under right names, wrong names
  // and none: the dry run shows only the lying files, the run moves only
  // them and overwrites nothing, and --undo puts them back.
  void aRunByContentFixesTheLyingFilesAndIsUndone() {
    using tessaline::testsupport::Sample;
    const std::pair<const char*, Sample> files[] = {
        {"content/photo.txt", Sample::Jpeg},   {"content/scan", Sample::Pdf},
        {"content/chart.png", Sample::Png},    {"content/notes.md", Sample::Markdown},
        {"content/table.csv", Sample::Csv},    {"content/run.txt", Sample::ShellScript},
        {"content/noise.bin", Sample::Noise},  {"content/empty.dat", Sample::Empty},
        {"content/song.jpg", Sample::Mp3},     {"content/song.mp3", Sample::Mp3},
        {"content/sub/clip.txt", Sample::Mp4},
    };
    for (const auto& [name, sample] : files) {
      QVERIFY(tessaline::testsupport::WriteFile(m_data->filePath(QString::fromUtf8(name)),
                                                tessaline::testsupport::SampleBytes(sample)));
    }
    const Strings before = Tree(Top());

    const Result dry = Run({"--by-content", "--dry-run", "content"}, m_data->path());
    QCOMPARE(dry.exitCode, 1);
    QCOMPARE(Lines(dry.out),
             (Strings{"content/photo.txt -> content/photo.jpg", "content/scan -> content/scan.pdf",
                      "content/sub/clip.txt -> content/sub/clip.mp4",
                      "would rename 3, unchanged 7, skipped 0, failed 1"}));
    QCOMPARE(Lines(dry.err),
             (Strings{"content/song.jpg: a file with the new name already exists"}));
    QCOMPARE(Tree(Top()), before);

    const Result run = Run({"--by-content", "--verbose", "content"}, m_data->path());
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(Lines(run.err),
             (Strings{"content/empty.dat: unchanged (empty file)",
                      "content/noise.bin: unchanged (content not recognised)",
                      "content/song.jpg: a file with the new name already exists"}));
    QCOMPARE(Lines(run.out),
             (Strings{"content/photo.txt -> content/photo.jpg", "content/scan -> content/scan.pdf",
                      "content/sub/clip.txt -> content/sub/clip.mp4",
                      "renamed 3, unchanged 7, skipped 0, failed 1"}));
    Strings moved = before;
    for (std::string& entry : moved) {
      for (const auto& [from, to] : {std::pair{"content/photo.txt=", "content/photo.jpg="},
                                     std::pair{"content/scan=", "content/scan.pdf="},
                                     std::pair{"content/sub/clip.txt=", "content/sub/clip.mp4="}}) {
        if (entry.starts_with(from)) entry = to + entry.substr(std::strlen(from));
      }
    }
    std::sort(moved.begin(), moved.end());
    QCOMPARE(Tree(Top()), moved);

    const Result undo = Run({"--undo"}, m_state->path());
    QCOMPARE(undo.exitCode, 0);
    QCOMPARE(Tree(Top()), before);
  }
};

QTEST_GUILESS_MAIN(TestProgramOptions)
#include "test_program_options.moc"
