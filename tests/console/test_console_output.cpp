/*
 * Tests the console side of the batch command: how names are quoted so they can be pasted back
 * into a shell, the throttled progress line, lost output turning into a failure exit, and the
 * lines and status a run over a fake tree prints. Captured gives each run an in-memory stream in
 * place of stdout or stderr. RunOn feeds a request to RunBatchCommand and splits both streams into
 * lines for comparison.
 */
#include <QTest>
#include <cstdio>
#include <string>
#include <vector>

#include "console/batch_command.h"
#include "console/progress_line.h"
#include "console/shell_quote.h"
#include "console/written_output.h"
#include "fakes/fake_file_system.h"
#include "fakes/fake_journal_store.h"

using namespace tessaline;
using console::ProgressLine;
using fakes::FakeFileSystem;
using Lines = std::vector<std::string>;

Q_DECLARE_METATYPE(Lines)

namespace {

// Everything written to a stream in memory.
class Captured {
 public:
  // open_memstream grows m_buffer as text is written and keeps m_buffer and m_size current on each
  // flush.
  Captured() : m_stream(::open_memstream(&m_buffer, &m_size)) {}
  // The stream is closed first because it owns the buffer until then; after fclose the buffer is
  // the caller's to free.
  ~Captured() {
    if (m_stream) std::fclose(m_stream);
    std::free(m_buffer);
  }
  // Copies would close the same stream and free the same buffer twice.
  Captured(const Captured&) = delete;
  Captured& operator=(const Captured&) = delete;

  std::FILE* Stream() const { return m_stream; }
  // The flush brings m_buffer and m_size up to date with everything written so far.
  std::string Text() {
    std::fflush(m_stream);
    return std::string(m_buffer, m_size);
  }

 private:
  // Declared before m_stream so that these initializers run before open_memstream writes to them;
  // in the other order the buffer pointer would be reset to null after the stream was opened.
  char* m_buffer = nullptr;
  std::size_t m_size = 0;
  std::FILE* m_stream;
};

// Splits on '\n'; a final newline adds no empty line, and text after the last newline is a line of
// its own. So "a\nb" and "a\nb\n" both give {"a", "b"}, and "" gives no lines.
Lines LinesOf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

struct Printed {
  // Stays -1 until RunBatchCommand's result is stored.
  int status = -1;
  Lines out;
  Lines err;
};

// The fake serves as both file services, and a fresh journal store for each run keeps runs apart.
Printed RunOn(FakeFileSystem& files, const batch::BatchRequest& request) {
  fakes::FakeJournalStore journals;
  Captured out;
  Captured err;
  console::ConsoleStreams streams;
  streams.out = out.Stream();
  streams.err = err.Stream();
  Printed printed;
  printed.status = console::RunBatchCommand(request, files, files, journals, streams);
  printed.out = LinesOf(out.Text());
  printed.err = LinesOf(err.Text());
  return printed;
}

}  // namespace

class TestConsoleOutput : public QObject {
  Q_OBJECT

 private slots:
  // Plain rows are shown as they are; escaped rows use the $'...' form with backslash escapes.
  void namesAreShownSoTheyCanBePastedBack_data() {
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("shown");
    QTest::newRow("plain/ascii") << std::string("/d/report.txt") << std::string("/d/report.txt");
    QTest::newRow("plain/spaces and quotes")
        << std::string("/d/it's a \"file\"") << std::string("/d/it's a \"file\"");
    QTest::newRow("plain/other scripts") << std::string("/d/\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.txt")
                                         << std::string("/d/\xc3\xa9t\xc3\xa9 \xe6\x97\xa5.txt");
    QTest::newRow("escaped/newline")
        << std::string("/d/two\nlines.txt") << std::string("$'/d/two\\nlines.txt'");
    QTest::newRow("escaped/quote and backslash beside a tab")
        << std::string("/d/it's\\\t.txt") << std::string("$'/d/it\\'s\\\\\\t.txt'");
    QTest::newRow("escaped/byte that is not utf-8")
        << std::string("/d/caf\xe9.txt") << std::string("$'/d/caf\\xe9.txt'");
    // The literal is split because a C++ \x escape takes every hex digit after it. The shown form
    // checks that "a1" stays text after \xff, since $'...' reads at most two hex digits.
    QTest::newRow("escaped/hex digit after an escaped byte") << std::string(
                                                                    "/d/\xff"
                                                                    "a1")
                                                             << std::string("$'/d/\\xffa1'");
    // Well-formed UTF-8 for a C1 control character, yet each of its bytes is escaped.
    QTest::newRow("escaped/c1 control")
        << std::string("/d/\xc2\x85.txt") << std::string("$'/d/\\xc2\\x85.txt'");
    QTest::newRow("escaped/escape and delete")
        << std::string("/d/\x1b[1m\x7f") << std::string("$'/d/\\E[1m\\x7f'");
  }

  void namesAreShownSoTheyCanBePastedBack() {
    QFETCH(std::string, name);
    QFETCH(std::string, shown);
    QCOMPARE(console::Printable(name), shown);
  }

  // Drawn at most ten times a second, however fast files go by, and taken
  // away again at the end.
  void theProgressLineIsRedrawnAtMostTenTimesASecond() {
    // The fake clock starts at zero and moves 1 ms per file, so the 1000 files take exactly one
    // second.
    Captured err;
    ProgressLine::Clock::time_point now{};
    {
      // The inner block ends the line before the text is read, so its closing erase is captured.
      ProgressLine line(err.Stream(), true, [&] { return now; });
      // Nothing is drawn at time zero: the first expected draw is at 100 files.
      line.Update(0, 1000);
      for (std::size_t done = 1; done <= 1000; ++done) {
        now += std::chrono::milliseconds(1);
        line.Update(done, 1000);
      }
    }
    std::string expected;
    for (int done = 100; done <= 1000; done += 100) {
      // One draw every 100 ms; \x1b[K erases whatever an earlier, longer draw left to the right.
      expected += "\r" + std::to_string(done) + " of 1000 files, 1000 files/s\x1b[K";
    }
    // The line is cleared when it is destroyed.
    expected += "\r\x1b[K";
    QCOMPARE(err.Text(), expected);
  }

  // Output lost on the way fails a run that had no other failure, and is
  // told once on the error stream.
  void lostOutputIsAFailure_data() {
    QTest::addColumn<bool>("full");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("expected");
    QTest::addColumn<std::string>("told");
    const std::string noSpace = "tessaline-works: write error: No space left on device\n";
    QTest::newRow("written/all done") << false << 0 << 0 << std::string();
    QTest::newRow("written/some failed") << false << 1 << 1 << std::string();
    // A run that had no failure of its own turns into exit 1 once output is lost.
    QTest::newRow("lost/all done") << true << 0 << 1 << noSpace;
    QTest::newRow("lost/some failed") << true << 1 << 1 << noSpace;
    // An exit 2 is kept as it is; only the message is added.
    QTest::newRow("lost/wrong command line") << true << 2 << 2 << noSpace;
  }

  void lostOutputIsAFailure() {
    QFETCH(bool, full);
    QFETCH(int, status);
    QFETCH(int, expected);
    QFETCH(std::string, told);
    Captured written;
    Captured err;
    std::FILE* out = written.Stream();
    std::FILE* fullDisk = nullptr;
    if (full) {
      // On Linux, /dev/full opens and then fails every write with no space left on device.
      fullDisk = std::fopen("/dev/full", "w");
      if (!fullDisk) QSKIP("no /dev/full here");
      out = fullDisk;
    }
    // The text is buffered, so its loss shows only when WithOutputWritten flushes.
    std::fputs("renamed 1, unchanged 0, failed 0\n", out);
    const int first = console::WithOutputWritten(out, err.Stream(), status);
    // The second call returns the status as given and says nothing more, so the error text holds
    // the message once.
    const int second = console::WithOutputWritten(out, err.Stream(), status);
    if (fullDisk) std::fclose(fullDisk);
    QCOMPARE(first, expected);
    QCOMPARE(second, status);
    QCOMPARE(err.Text(), told);
    // /dev/full keeps nothing to read back.
    if (!full) QCOMPARE(written.Text(), std::string("renamed 1, unchanged 0, failed 0\n"));
  }

  // The closing line counts the files a folder's walk left out; --verbose
  // names each of them, quoted as the run's other lines are, and lists each
  // rename a run makes as a dry run lists what it would make.
  void theSummaryCountsSkippedFiles_data() {
    QTest::addColumn<bool>("dryRun");
    QTest::addColumn<bool>("verbose");
    QTest::addColumn<Lines>("out");
    QTest::addColumn<Lines>("err");
    const Lines skippedLines{"/w/.bashrc: skipped (hidden file)",
                             "$'/w/caf\\xe9.txt': skipped (name is not UTF-8)",
                             "/w/~a.txt: skipped (name begins with ~)"};
    const Lines failed{"/w/b.txt: a file with the new name already exists"};
    QTest::newRow("run/quiet") << false << false
                               << Lines{"renamed 1, unchanged 1, skipped 3, failed 1"} << failed;
    QTest::newRow("run/verbose") << false << true
                                 << Lines{"/w/a.txt -> /w/a.csv",
                                          "renamed 1, unchanged 1, skipped 3, failed 1"}
                                 << Lines{skippedLines[0], skippedLines[1], skippedLines[2],
                                          failed[0]};
    QTest::newRow("dry run/quiet")
        << true << false
        << Lines{"/w/a.txt -> /w/a.csv", "would rename 1, unchanged 1, skipped 3, failed 1"}
        << failed;
    QTest::newRow("dry run/verbose")
        << true << true
        << Lines{"/w/a.txt -> /w/a.csv", "would rename 1, unchanged 1, skipped 3, failed 1"}
        << Lines{skippedLines[0], skippedLines[1], skippedLines[2], failed[0]};
  }

  void theSummaryCountsSkippedFiles() {
    QFETCH(bool, dryRun);
    QFETCH(bool, verbose);
    QFETCH(Lines, out);
    QFETCH(Lines, err);
    FakeFileSystem files;
    // a.txt renames, b.txt fails because b.csv exists, b.csv already has the extension and stays
    // unchanged, and the last three are left out by the walk: a ~ name, a hidden file and a name
    // that is not UTF-8.
    files.AddFile("/w/a.txt");
    files.AddFile("/w/b.txt");
    files.AddFile("/w/b.csv");
    files.AddFile("/w/~a.txt");
    files.AddFile("/w/.bashrc", platform::kAttrHidden | platform::kAttrArchive);
    files.AddFile("/w/caf\xe9.txt");
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.dryRun = dryRun;
    request.verbose = verbose;
    request.paths = {"/w"};
    const Printed printed = RunOn(files, request);
    QCOMPARE(printed.out, out);
    QCOMPARE(printed.err, err);
    // b.txt's failure gives the some-failed status in every row.
    QCOMPARE(printed.status, console::kExitSomeFailed);
  }

  // A folder that cannot be read is a failure of the run: its cause on the
  // error stream, and exit 1, whether it was named or met in the tree.
  void anUnreadFolderFailsTheRun_data() {
    QTest::addColumn<std::string>("folder");
    QTest::addColumn<Lines>("out");
    // With /w itself unreadable, no file is reached; with only /w/locked unreadable, a.txt is
    // still renamed.
    QTest::newRow("named") << std::string("/w")
                           << Lines{"renamed 0, unchanged 0, skipped 0, failed 1"};
    QTest::newRow("in the tree") << std::string("/w/locked")
                                 << Lines{"renamed 1, unchanged 0, skipped 0, failed 1"};
  }

  void anUnreadFolderFailsTheRun() {
    QFETCH(std::string, folder);
    QFETCH(Lines, out);
    FakeFileSystem files;
    files.AddFile("/w/a.txt");
    files.AddFile("/w/locked/b.txt");
    // Listing the subfolders of `folder` fails with permission denied.
    files.FailOn(FakeFileSystem::Op::ListSubFolders, folder,
                 platform::Failure(platform::kErrPermissionDenied, "Permission denied"));
    batch::BatchRequest request;
    request.newExtension = "csv";
    request.paths = {"/w"};
    const Printed printed = RunOn(files, request);
    // The error line is the folder, then the cause.
    QCOMPARE(printed.err, Lines{folder + ": Permission denied"});
    QCOMPARE(printed.out, out);
    QCOMPARE(printed.status, console::kExitSomeFailed);
  }

  void nothingIsDrawnWhereNoTerminalIs() {
    Captured err;
    ProgressLine::Clock::time_point now{};
    {
      // false here, against true in the redraw test: nothing is written, not even the closing
      // erase.
      ProgressLine line(err.Stream(), false, [&] { return now; });
      for (std::size_t done = 1; done <= 1000; ++done) {
        now += std::chrono::milliseconds(1);
        line.Update(done, 1000);
      }
    }
    QCOMPARE(err.Text(), std::string());
  }
};

QTEST_GUILESS_MAIN(TestConsoleOutput)
#include "test_console_output.moc"
