#include "console/batch_command.h"

#include <stdexcept>
#include <string>

#include "batch/content_batch.h"
#include "console/console_services.h"
#include "console/progress_line.h"
#include "console/shell_quote.h"
#include "console/written_output.h"

namespace tessaline::console {

namespace {

constexpr char kProgramName[] = "tessaline-works";

class ConsoleObserver : public batch::ContentBatchObserver {
 public:
  ConsoleObserver(const ConsoleStreams& streams, ProgressLine& progress, bool verbose)
      : m_streams(streams), m_progress(progress), m_verbose(verbose) {}

  void WouldRename(const std::string& path, const std::string& target) override {
    m_progress.Clear();
    std::fprintf(m_streams.out, "%s -> %s\n", Printable(path).c_str(), Printable(target).c_str());
  }
  void Failed(const std::string& path, const std::string& reason) override {
    m_progress.Clear();
    std::fprintf(m_streams.err, "%s: %s\n", Printable(path).c_str(), reason.c_str());
  }
  void Renamed(const std::string& path, const std::string& target) override {
    if (!m_verbose) return;
    m_progress.Clear();
    std::fprintf(m_streams.out, "%s -> %s\n", Printable(path).c_str(), Printable(target).c_str());
  }
  void Skipped(const std::string& path, const std::string& reason) override {
    if (!m_verbose) return;
    m_progress.Clear();
    std::fprintf(m_streams.err, "%s: skipped (%s)\n", Printable(path).c_str(), reason.c_str());
  }
  void SkippedFolder(const std::string& folder, const std::string& reason) override {
    if (!m_verbose) return;
    m_progress.Clear();
    std::fprintf(m_streams.err, "%s: skipped folder (%s)\n", Printable(folder).c_str(),
                 reason.c_str());
  }
  void Kept(const std::string& path, const std::string& reason) override {
    if (!m_verbose) return;
    m_progress.Clear();
    std::fprintf(m_streams.err, "%s: unchanged (%s)\n", Printable(path).c_str(), reason.c_str());
  }
  void Progress(std::size_t done, std::size_t total) override { m_progress.Update(done, total); }

 private:
  const ConsoleStreams& m_streams;
  ProgressLine& m_progress;
  bool m_verbose;
};

}  // namespace

int RunBatchCommand(const batch::BatchRequest& request, platform::FileSystem& files,
                    platform::Renamer& renamer, platform::JournalStore& journals,
                    const ConsoleStreams& streams, bool keepJournal,
                    platform::FileContent* content) {
  ProgressLine progress(streams.err, streams.errIsTerminal);
  ConsoleObserver observer(streams, progress, request.verbose);
  // The walk reports what it could not read as the window would in a message
  // box; here it is one more failure.
  std::size_t walkReports = 0;
  ConsoleServices services(files, renamer, journals, [&](const std::string& description) {
    progress.Clear();
    std::fprintf(streams.err, "%s: %s\n", kProgramName, description.c_str());
    ++walkReports;
  });

  batch::BatchJournal journal;
  if (keepJournal) {
    journal.store = &journals;
    journal.tell = [&](const std::string& message) {
      progress.Clear();
      std::fprintf(streams.err, "%s: %s\n", kProgramName, message.c_str());
    };
  }
  if (request.byContent && !content) {
    throw std::logic_error("a run by content needs a reader of the files' content");
  }
  batch::BatchSummary summary =
      request.byContent
          ? batch::RunContentBatch(services.Services(), *content, request, observer, journal)
          : batch::RunBatch(services.Services(), request, observer, journal);
  summary.failed += walkReports;
  progress.Clear();
  if (summary.stopped) {
    std::fprintf(streams.err, "stopped after %zu of %zu files; %s --undo puts them back\n",
                 summary.done, summary.total, kProgramName);
  }
  std::fprintf(streams.out, "%s %zu, unchanged %zu, skipped %zu, failed %zu\n",
               request.dryRun ? "would rename" : "renamed", summary.renamed, summary.unchanged,
               summary.skipped, summary.failed);
  int status = summary.failed == 0 ? kExitAllDone : kExitSomeFailed;
  if (summary.stopped) status = kExitStopped;
  return WithOutputWritten(streams.out, streams.err, status);
}

}  // namespace tessaline::console
