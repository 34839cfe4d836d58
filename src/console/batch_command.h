#pragma once

#include <cstdio>

#include "batch/batch_run.h"
#include "platform/file_content.h"
#include "platform/files.h"
#include "platform/journal_store.h"
#include "platform/renamer.h"

namespace tessaline::console {

inline constexpr int kExitAllDone = 0;
inline constexpr int kExitSomeFailed = 1;
// The run was asked to stop (SIGINT, SIGTERM) and stopped: 128 plus SIGINT's
// number, as a shell reports a program ended by Ctrl+C.
inline constexpr int kExitStopped = 130;

struct ConsoleStreams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool errIsTerminal = false;  // shows the progress line there
};

// The batch run as a script sees it: each failure on the error stream as
// "path: reason"; with request.verbose each skipped file there too as
// "path: skipped (reason)", each folder the walk passed over as
// "path/: skipped folder (reason)", and each rename made as "old -> new" on
// the output stream; a dry run's "old -> new" lines on the output stream,
// and one closing line "renamed N, unchanged N, skipped N, failed N" there
// (a dry run's begins "would rename N"). Gives kExitSomeFailed when any file
// failed, or when the output stream could not be written (see
// WithOutputWritten). A run asked to stop (request.stop) says after how many
// of its files it stopped, and gives kExitStopped.
// Renames go through `renamer`; with `keepJournal` the run is recorded in
// `journals` (see batch::RunBatch), and a journal that cannot be kept is
// said on the error stream. With request.byContent each file's start is
// read through `content`, which must then be given (batch::RunContentBatch),
// and with request.verbose each file kept for a reason is told as
// "path: unchanged (reason)".
int RunBatchCommand(const batch::BatchRequest& request, platform::FileSystem& files,
                    platform::Renamer& renamer, platform::JournalStore& journals,
                    const ConsoleStreams& streams, bool keepJournal = false,
                    platform::FileContent* content = nullptr);

}  // namespace tessaline::console
