#include "app/command_line.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include "app/application.h"
#include "app/guarded_application.h"
#include "console/batch_command.h"
#include "console/shell_quote.h"
#include "console/undo_command.h"
#include "console/written_output.h"
#include "platform/case_fold.h"
#include "platform/narrow_code.h"
#include "platform/path_parts.h"
#include "platform/posix/posix_file_content.h"
#include "platform/posix/posix_file_system.h"
#include "platform/posix/posix_journal_store.h"
#include "platform/qt/file_url.h"
#include "scan/drop_on_list.h"

#ifndef TESSALINE_VERSION
#error "TESSALINE_VERSION comes from the build settings"
#endif

namespace tessaline::app {

namespace {

constexpr char kFileScheme[] = "file:";
constexpr char kHelpHint[] = "Try 'tessaline-works --help' for more information.";
constexpr char kDashesHint[] = "a file name that begins with '-' goes after '--'";
constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kToOption = "--to";
constexpr std::string_view kByContentOption = "--by-content";

// QCommandLineParser works on QString, and a name on Linux is bytes. Each
// byte that is not part of well-formed UTF-8 travels as a lone low surrogate
// (U+DC80 to U+DCFF), which no decoded text can hold, so that the way back
// gives the very bytes given.
QString FromBytes(const std::string& bytes) {
  QString text;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (const std::optional<char32_t> code = platform::NextWellFormedCode(bytes, pos)) {
      text += QString::fromUcs4(&*code, 1);
    } else {
      text += QChar(static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(bytes[start])));
    }
  }
  return text;
}

std::string ToBytes(const QString& text) {
  std::string bytes;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
      bytes += static_cast<char>(unit - 0xDC00);
      continue;
    }
    qsizetype length = 1;
    if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      length = 2;
    }
    bytes += text.mid(i, length).toStdString();
    i += length - 1;
  }
  return bytes;
}

// The working folder; empty when it is gone.
std::string WorkingFolder() {
  std::error_code gone;
  const std::filesystem::path here = std::filesystem::current_path(gone);
  return gone ? std::string() : here.native();
}

// The path from the root without "." steps or doubled separators. ".." steps
// stay, since a link makes them mean more than the text shows.
std::string WithoutDotSteps(std::string_view path) {
  std::string result;
  std::size_t pos = 0;
  while (pos < path.size()) {
    std::size_t end = path.find(platform::kPathSeparator, pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && part != ".") {
      result += platform::kPathSeparator;
      result += part;
    }
    pos = end + 1;
  }
  return result.empty() ? std::string(1, platform::kPathSeparator) : result;
}

// The path of a relative argument as the file manager would have dropped it.
std::string Absolute(const std::string& path) {
  if (path.starts_with(platform::kPathSeparator)) return path;
  const std::string here = WorkingFolder();
  // With the working folder gone, the path cannot name anything; the drop
  // leaves it out as it leaves out any path that is not there.
  if (here.empty()) return path;
  return WithoutDotSteps(here + platform::kPathSeparator + path);
}

// A command line that cannot be followed: thrown by a step of the reading,
// caught once, and shown as the usual one-line complaint.
struct Complaint {
  std::string text;
};

CommandLine Printed(CommandLine::Action action, std::string text) {
  CommandLine line;
  line.action = action;
  line.text = std::move(text);
  return line;
}

// The options every Qt program takes, as QApplication reads them from its
// arguments, with one dash or two. The X11 ones (from "display" on) are read
// only when the window runs on X11; elsewhere Qt passes them by unread.
struct QtOption {
  enum class Value { None, NextWord, NextWordOrJoined };
  std::string_view name;
  Value value;
};

constexpr QtOption kQtOptions[] = {
    {"platform", QtOption::Value::NextWord},
    {"platformpluginpath", QtOption::Value::NextWord},
    {"platformtheme", QtOption::Value::NextWord},
    {"plugin", QtOption::Value::NextWord},
    {"qwindowgeometry", QtOption::Value::NextWord},
    {"qwindowicon", QtOption::Value::NextWord},
    {"qwindowtitle", QtOption::Value::NextWord},
    {"reverse", QtOption::Value::None},
    {"session", QtOption::Value::NextWord},
    {"style", QtOption::Value::NextWordOrJoined},
    {"stylesheet", QtOption::Value::NextWordOrJoined},
    {"widgetcount", QtOption::Value::None},
    {"testability", QtOption::Value::None},
    {"qmljsdebugger", QtOption::Value::NextWordOrJoined},
    {"display", QtOption::Value::NextWord},
    {"geometry", QtOption::Value::NextWord},
    {"title", QtOption::Value::NextWord},
    {"icon", QtOption::Value::NextWord},
    {"name", QtOption::Value::NextWord},
    {"visual", QtOption::Value::NextWord},
    {"nograb", QtOption::Value::None},
    {"dograb", QtOption::Value::None},
};

// The program's own options that take the next word as their value, which
// is then never an option of Qt's.
constexpr std::string_view kOwnValuedOptions[] = {"--to", "--filter"};

bool IsOwnValuedOption(std::string_view argument) {
  return std::find(std::begin(kOwnValuedOptions), std::end(kOwnValuedOptions), argument) !=
         std::end(kOwnValuedOptions);
}

// Whether the argument is one of Qt's options, and whether its value is the
// next word.
std::optional<bool> QtOptionTakingNextWord(std::string_view argument) {
  if (!argument.starts_with('-')) return std::nullopt;
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  for (const QtOption& option : kQtOptions) {
    if (argument == option.name) return option.value != QtOption::Value::None;
    if (option.value == QtOption::Value::NextWordOrJoined && argument.starts_with(option.name) &&
        argument.substr(option.name.size()).starts_with('=')) {
      return false;
    }
  }
  return std::nullopt;
}

// Who reads the argument at a position, and how many words from there on
// are its: one, or two with the value that follows it.
struct Reader {
  bool qt = false;
  std::size_t words = 1;
};

Reader ReaderOf(const std::vector<std::string>& arguments, std::size_t i) {
  const std::string& argument = arguments[i];
  const bool valueFollows = i + 1 < arguments.size();
  if (IsOwnValuedOption(argument) && valueFollows) return {.qt = false, .words = 2};
  const std::optional<bool> qtValueNext = QtOptionTakingNextWord(argument);
  if (!qtValueNext) return {.qt = false, .words = 1};
  if (!*qtValueNext) return {.qt = true, .words = 1};
  if (!valueFollows) throw Complaint{"Missing value after '" + console::Printable(argument) + "'."};
  return {.qt = true, .words = 2};
}

struct SplitArguments {
  std::vector<std::string> own;
  std::vector<std::string> qt;
};

// Whether the words ask for a run without a window (a value of another
// option that reads "--to" or "--by-content" does not). Such a run makes no application
// object, so no word of it is Qt's: a file named "-name" or "-style" is not
// read as Qt's option, nor does it take the next path with it.
bool AsksForBatchRun(const std::vector<std::string>& arguments) {
  std::size_t i = 1;
  while (i < arguments.size() && arguments[i] != kEndOfOptions) {
    const std::string& argument = arguments[i];
    if (argument == kToOption || argument.starts_with(std::string(kToOption) + '=') ||
        argument == kByContentOption) {
      return true;
    }
    std::size_t words = 1;
    try {
      words = ReaderOf(arguments, i).words;
    } catch (const Complaint&) {
      // The last word, a Qt option without its value: the window's reading
      // says so.
    }
    i += words;
  }
  return false;
}

// Qt's options go to the window's application object, before QApplication
// is made; the program reads the rest. After "--" every word is the
// program's, as it is for its own reading.
SplitArguments SplitOffQtOptions(const std::vector<std::string>& arguments) {
  SplitArguments split;
  const std::string name = arguments.empty() ? std::string(kProgramName) : arguments.front();
  split.own.push_back(name);
  split.qt.push_back(name);
  // Past the program's own name.
  std::size_t i = std::min<std::size_t>(1, arguments.size());
  while (i < arguments.size() && arguments[i] != kEndOfOptions) {
    const Reader reader = ReaderOf(arguments, i);
    std::vector<std::string>& words = reader.qt ? split.qt : split.own;
    words.insert(words.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                 arguments.begin() + static_cast<std::ptrdiff_t>(i + reader.words));
    i += reader.words;
  }
  split.own.insert(split.own.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i),
                   arguments.end());
  return split;
}

// The program's own options.
struct ProgramOptions {
  QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                          QStringLiteral("Show this help and exit.")};
  QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Show the version and exit.")};
  QCommandLineOption to{
      QStringLiteral("to"),
      QStringLiteral("Rename without a window: give every file the extension <ext>."),
      QStringLiteral("ext")};
  QCommandLineOption byContent{
      QStringLiteral("by-content"),
      QStringLiteral("Rename without a window: give every file whose extension does not fit "
                     "what it holds (read from its first bytes) the extension its content calls "
                     "for. A file whose content is not recognised keeps its name.")};
  QCommandLineOption dryRun{
      QStringLiteral("dry-run"),
      QStringLiteral(
          "With --to or --by-content: print \"old -> new\" for every file that would change, and "
          "change nothing.")};
  QCommandLineOption filter{
      QStringLiteral("filter"),
      QStringLiteral(
          "With --to or --by-content: in the folders named, take only the files whose extension "
          "matches <ext> (with or without its dot; wildcards allowed; default *, every "
          "file). Given more than once, a file matching any of them is taken. Files "
          "named themselves are always taken."),
      QStringLiteral("ext"), QString::fromUtf8(batch::kEveryExtension)};
  QCommandLineOption verbose{
      QStringLiteral("verbose"),
      QStringLiteral("With --to or --by-content: list each rename as \"old -> new\" on standard "
                     "output, and name on standard error every file of the folders named that is "
                     "skipped (a name beginning with ~, a hidden file, a name that is not UTF-8) "
                     "as \"path: skipped (reason)\", and every folder passed over with all it "
                     "holds (a name beginning with a dot, or holding ?, a control character or "
                     "bytes that are not UTF-8) as \"path/: skipped folder (reason)\"; with "
                     "--by-content also every file that keeps its name for a reason (its content "
                     "not recognised, an empty file), as \"path: unchanged (reason)\".")};
  QCommandLineOption hidden{
      QStringLiteral("hidden"),
      QStringLiteral("With --to or --by-content: walk the folders whose names begin with a dot "
                     "(.git, .cache) below the folders named too. Without it they are passed "
                     "over with all they hold, as the window passes them over.")};
  QCommandLineOption undo{QStringLiteral("undo"), QStringLiteral("Undo the last rename run.")};
  QCommandLineOption askUndo{QStringLiteral("ask-undo"),
                             QStringLiteral("Ask, then undo the last rename run.")};
};

std::vector<const QCommandLineOption*> AllOptions(const ProgramOptions& options) {
  return {&options.help,   &options.version, &options.to,     &options.byContent, &options.dryRun,
          &options.filter, &options.verbose, &options.hidden, &options.undo,      &options.askUndo};
}

// An option the program does not take is named as given, with the way to
// name a file that looks like one: QCommandLineParser would read "-notes.txt"
// as seven one-letter options and name each.
void RefuseUnknownOptions(const std::vector<std::string>& words, const ProgramOptions& options) {
  std::vector<std::string> longNames;
  std::string shortLetters;
  for (const QCommandLineOption* option : AllOptions(options)) {
    for (const QString& name : option->names()) {
      if (name.size() == 1) {
        shortLetters += name.toStdString();
      } else {
        longNames.push_back(name.toStdString());
      }
    }
  }
  for (std::size_t i = 1; i < words.size() && words[i] != kEndOfOptions; ++i) {
    const std::string& word = words[i];
    if (IsOwnValuedOption(word)) {
      ++i;
      continue;
    }
    if (word.size() < 2 || !word.starts_with('-')) continue;
    bool known = false;
    if (word.starts_with("--")) {
      const std::string name = word.substr(2, word.find('=') - 2);
      known = std::find(longNames.begin(), longNames.end(), name) != longNames.end();
    } else {
      known = word.find_first_not_of(shortLetters, 1) == std::string::npos;
    }
    if (!known) {
      throw Complaint{"Unknown option '" + console::Printable(word) + "'; " + kDashesHint};
    }
  }
}

void DescribeProgram(QCommandLineParser& parser, const ProgramOptions& options) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  parser.setApplicationDescription(QStringLiteral(
      "Changes the extension of many files at once.\n\n"
      "Without --to or --by-content, opens the window and adds the files and folders\n"
      "named to its list, as if they were dropped on it. With --to, renames them\n"
      "without a window: a file keeps its name up to its last dot and gets the new\n"
      "extension after it (a name without a dot gets a dot and the extension); no\n"
      "file is ever overwritten.\n"
      "With --by-content, each file whose extension does not fit what it holds gets\n"
      "the extension its content calls for, by the same rule.\n"
      "The run ends with one line, \"renamed N, unchanged N, skipped N, failed N\"\n"
      "(a dry run's begins \"would rename N\"); skipped counts the files in the\n"
      "folders named that are left out as the window leaves them out (see --verbose).\n"
      "Ctrl+C stops a run at its next file; --undo puts back what it renamed.\n"
      "Exit status: 0 all done, 1 a file failed, a folder could not be read or the\n"
      "output could not be written, 2 the command line was wrong, 130 the run was\n"
      "stopped.\n\n"
      "Put -- before names that begin with -: tessaline-works --to md -- -notes.txt\n\n"
      "Without --to, --by-content or --undo, the options every Qt program takes\n"
      "(-platform, -style, -session, -display, -reverse and the others) are accepted,\n"
      "with one dash or two, and go to Qt; nothing after -- does."));
  for (const QCommandLineOption* option : AllOptions(options)) {
    parser.addOption(*option);
  }
  parser.addPositionalArgument(
      QStringLiteral("path"),
      QStringLiteral("Files and folders (or file: URLs). A folder stands for every file of "
                     "its whole tree, as the window's Add All Files In Folder finds them."),
      QStringLiteral("[path...]"));
}

std::string HelpText(const QCommandLineParser& parser) {
  QString text = parser.helpText();
  // Without an application object the parser cannot know the program's name.
  text.replace(QStringLiteral("<executable_name>"), QString::fromUtf8(kProgramName));
  return text.toStdString();
}

std::string VersionText() { return std::string(kProgramName) + ' ' + TESSALINE_VERSION + '\n'; }

QStringList ArgumentTexts(const std::vector<std::string>& arguments) {
  QStringList texts;
  for (const std::string& argument : arguments) texts << FromBytes(argument);
  if (texts.isEmpty()) texts << QString::fromUtf8(kProgramName);
  return texts;
}

// A path as given, or the path a file: URL names.
std::string PathOfArgument(std::string argument) {
  // A URL's scheme is ASCII and ignores letter case.
  if (!platform::StartsWithIgnoringAsciiCase(argument, kFileScheme)) return argument;
  const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(argument), QUrl::StrictMode);
  std::optional<std::string> local = platform::qt::LocalFilePath(url);
  if (!local) throw Complaint{console::Printable(argument) + ": not a file of this computer"};
  return std::move(*local);
}

std::vector<std::string> Paths(const QCommandLineParser& parser) {
  std::vector<std::string> paths;
  for (const QString& positional : parser.positionalArguments()) {
    paths.push_back(PathOfArgument(ToBytes(positional)));
  }
  return paths;
}

// "--filter .txt" is the habit of many: the same filter as "--filter txt".
std::vector<std::string> Filters(const QStringList& values) {
  std::vector<std::string> filters;
  for (const QString& value : values) {
    std::string filter = ToBytes(value);
    if (filter.starts_with('.')) filter.erase(0, 1);
    // "**" and the like take what "*" takes: every file.
    if (!filter.empty() && filter.find_first_not_of('*') == std::string::npos) {
      filter = batch::kEveryExtension;
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

CommandLine UndoLine(const QCommandLineParser& parser, const ProgramOptions& options,
                     const std::vector<std::string>& paths) {
  if (parser.isSet(options.undo) && parser.isSet(options.askUndo)) {
    throw Complaint{"--undo and --ask-undo cannot be given together"};
  }
  if (parser.isSet(options.to) || parser.isSet(options.byContent) || parser.isSet(options.dryRun) ||
      parser.isSet(options.filter) || parser.isSet(options.verbose) ||
      parser.isSet(options.hidden) || !paths.empty()) {
    throw Complaint{"--undo and --ask-undo take no other options and no paths"};
  }
  CommandLine line;
  line.action =
      parser.isSet(options.undo) ? CommandLine::Action::Undo : CommandLine::Action::AskUndo;
  return line;
}

CommandLine WindowLine(const QCommandLineParser& parser, const ProgramOptions& options,
                       const std::vector<std::string>& paths) {
  if (parser.isSet(options.dryRun) || parser.isSet(options.filter)) {
    throw Complaint{"--dry-run and --filter need --to or --by-content"};
  }
  if (parser.isSet(options.verbose)) throw Complaint{"--verbose needs --to or --by-content"};
  if (parser.isSet(options.hidden)) throw Complaint{"--hidden needs --to or --by-content"};
  CommandLine line;
  for (const std::string& path : paths) line.paths.push_back(Absolute(path));
  return line;
}

// The value of --to, as a name's last part can hold it.
std::string NewExtension(const QString& value) {
  std::string extension = ToBytes(value);
  // "--to .md" is the habit of many, as "--filter .txt" is: the extension
  // is "md". Only one dot goes; the window's box keeps its own rule.
  if (extension.starts_with('.')) extension.erase(0, 1);
  // An empty extension would leave every name ending in a bare dot.
  if (extension.empty()) throw Complaint{"--to needs an extension"};
  if (extension.find(platform::kPathSeparator) != std::string::npos) {
    throw Complaint{"the new extension may not contain \"/\""};
  }
  return extension;
}

CommandLine BatchLine(const QCommandLineParser& parser, const ProgramOptions& options,
                      std::vector<std::string> paths) {
  CommandLine line;
  line.action = CommandLine::Action::Batch;
  line.batch.newExtension = NewExtension(parser.value(options.to));
  if (paths.empty()) throw Complaint{"--to needs at least one file or folder"};
  line.batch.dryRun = parser.isSet(options.dryRun);
  line.batch.verbose = parser.isSet(options.verbose);
  line.batch.hiddenFolders = parser.isSet(options.hidden);
  line.batch.filters = Filters(parser.values(options.filter));
  line.batch.paths = std::move(paths);
  return line;
}

// Each file gets the extension its content calls for.
CommandLine ContentBatchLine(const QCommandLineParser& parser, const ProgramOptions& options,
                             std::vector<std::string> paths) {
  if (parser.isSet(options.to)) throw Complaint{"--to and --by-content cannot be given together"};
  if (paths.empty()) throw Complaint{"--by-content needs at least one file or folder"};
  CommandLine line;
  line.action = CommandLine::Action::Batch;
  line.batch.byContent = true;
  line.batch.dryRun = parser.isSet(options.dryRun);
  line.batch.verbose = parser.isSet(options.verbose);
  line.batch.hiddenFolders = parser.isSet(options.hidden);
  line.batch.filters = Filters(parser.values(options.filter));
  line.batch.paths = std::move(paths);
  return line;
}

CommandLine FollowOwnOptions(const std::vector<std::string>& arguments) {
  const ProgramOptions options;
  QCommandLineParser parser;
  DescribeProgram(parser, options);
  RefuseUnknownOptions(arguments, options);
  if (!parser.parse(ArgumentTexts(arguments))) throw Complaint{ToBytes(parser.errorText())};
  if (parser.isSet(options.help)) return Printed(CommandLine::Action::Help, HelpText(parser));
  if (parser.isSet(options.version)) return Printed(CommandLine::Action::Version, VersionText());
  std::vector<std::string> paths = Paths(parser);
  if (parser.isSet(options.undo) || parser.isSet(options.askUndo)) {
    return UndoLine(parser, options, paths);
  }
  if (parser.isSet(options.byContent)) return ContentBatchLine(parser, options, std::move(paths));
  if (!parser.isSet(options.to)) return WindowLine(parser, options, paths);
  return BatchLine(parser, options, std::move(paths));
}

CommandLine FollowCommandLine(const std::vector<std::string>& arguments) {
  if (AsksForBatchRun(arguments)) {
    CommandLine line = FollowOwnOptions(arguments);
    line.qtArguments = {arguments.empty() ? std::string(kProgramName) : arguments.front()};
    return line;
  }
  SplitArguments split = SplitOffQtOptions(arguments);
  CommandLine line = FollowOwnOptions(split.own);
  line.qtArguments = std::move(split.qt);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  try {
    return FollowCommandLine(arguments);
  } catch (const Complaint& complaint) {
    return Printed(CommandLine::Action::UsageError, complaint.text);
  }
}

namespace {

int UndoOnConsole() {
  platform::posix::PosixJournalStore store(platform::posix::DefaultJournalFolder());
  platform::posix::PosixFileSystem files;
  return console::UndoLastRunOnConsole(store, files, std::cout, std::cerr);
}

// A line of the program's own on standard error, named as the terminal's
// programs name theirs.
void PrintOnStandardError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", std::string(kProgramName).c_str(), message.c_str());
}

// Set by SIGINT and SIGTERM during a run, which then stops at its next file.
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void RequestStop(int /*signal*/) { g_stopRequested.store(true); }

// Ctrl+C (or a kill) stops a run between two files, so that its journal ends
// as at any end and --undo finds every rename. Asked a second time, the
// program ends at once; the journal records each rename before it is made,
// so that run can be undone too.
void StopAtNextFileOnInterrupt() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int signal : {SIGINT, SIGTERM}) ::sigaction(signal, &action, nullptr);
}

int RunBatch(batch::BatchRequest request) {
  // A batch run keeps the same journal as the window's runs, which --undo
  // and the window's undo read.
  platform::posix::PosixFileSystem disk;
  platform::posix::PosixJournalStore store(platform::posix::DefaultJournalFolder());
  platform::posix::PosixFileContent content;
  console::ConsoleStreams streams;
  streams.errIsTerminal = ::isatty(::fileno(stderr)) != 0;
  if (!request.dryRun) {
    StopAtNextFileOnInterrupt();
    request.stop = &g_stopRequested;
  }
  return console::RunBatchCommand(request, disk, disk, store, streams, true, &content);
}

// The words as a C program's argv, ended by a null pointer; they must live
// as long as whoever reads them.
std::vector<char*> ArgumentVector(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// What the window does with its start-up paths once it is up: adds them as
// one drop, then asks about undoing the last run where that was asked for.
void TakeStartUpPaths(Form1& form, const std::vector<std::string>& paths, bool askUndo,
                      const RunHooks& hooks) {
  if (!paths.empty()) scan::DropOnList(form.Services(), paths);
  if (askUndo) form.UndoLastRun();
  if (hooks.started) hooks.started(form);
}

int RunWindow(std::vector<std::string> qtArguments, std::vector<std::string> paths, bool askUndo,
              const RunHooks& hooks) {
  // QApplication reads Qt's options from these and keeps them for its life.
  std::vector<char*> qtArgv = ArgumentVector(qtArguments);
  int qtArgc = static_cast<int>(qtArguments.size());
  // A test brings its own application object; the program makes it here.
  std::unique_ptr<QApplication> ownApplication;
  if (!QCoreApplication::instance()) {
    ownApplication = std::make_unique<GuardedApplication>(qtArgc, qtArgv.data());
  }
  if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    ConfigureApplication(*application);
  }
  RealServices real;
  Form1 form(hooks.windowOptions ? hooks.windowOptions() : real.Complete(OptionsForThisProgram()));
  form.show();
  // Once the event loop runs, so the window is up and painting while the
  // paths are taken, just as when they are dropped on it.
  QMetaObject::invokeMethod(
      &form,
      [&form, paths = std::move(paths), askUndo, &hooks] {
        TakeStartUpPaths(form, paths, askUndo, hooks);
      },
      Qt::QueuedConnection);
  return QApplication::exec();
}

// A standard stream the program was started without would hand its number
// to the next file opened, a journal say, and the output meant for the
// terminal would be written into that file. Each is taken by the null device,
// opened the other way round, so that the program's writes to it fail as
// writes to a closed stream do.
void OccupyClosedStandardStreams() {
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(stream, F_GETFD) != -1 || errno != EBADF) continue;
    const int taken = ::open("/dev/null", stream == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    // Open gives the lowest free number, which is this one; anything else
    // (no null device) leaves the stream as it was.
    if (taken != stream && taken != -1) ::close(taken);
  }
}

int RunOnConsole(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
      std::fputs(line.text.c_str(), stdout);
      return console::kExitAllDone;
    case CommandLine::Action::UsageError:
      PrintOnStandardError(line.text + '\n' + kHelpHint);
      return kExitUsage;
    case CommandLine::Action::Undo:
      return UndoOnConsole();
    case CommandLine::Action::Batch:
      return RunBatch(line.batch);
    case CommandLine::Action::AskUndo:
    case CommandLine::Action::Window:
      break;
  }
  return console::kExitAllDone;
}

}  // namespace

int RunProgram(int argc, char** argv, const RunHooks& hooks) {
  OccupyClosedStandardStreams();
  std::vector<std::string> arguments(argv, argv + argc);
  CommandLine line = ParseCommandLine(arguments);
  if (line.action != CommandLine::Action::Window && line.action != CommandLine::Action::AskUndo) {
    // A reader that goes away (| head) must not end the program in the
    // middle of a run: the write fails instead, the run finishes its files,
    // and the lost output gives exit status 1 at the end.
    ::signal(SIGPIPE, SIG_IGN);
    return console::WithOutputWritten(stdout, stderr, RunOnConsole(line));
  }
  return RunWindow(std::move(line.qtArguments), std::move(line.paths),
                   line.action == CommandLine::Action::AskUndo, hooks);
}

}  // namespace tessaline::app
