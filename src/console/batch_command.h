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

struct ConsoleStreams {
  std::FILE* out = stdout;
  std::FILE* err = stderr;
  bool errIsTerminal = false;  // shows the progress line there
};

// The batch run as a script sees it: each failure on the error stream as
// "path: reason", with request.verbose each skipped file there too as
// "path: skipped (reason)", a dry run's "old -> new" lines on the output
// stream, and one closing line "renamed N, unchanged N, skipped N, failed N"
// there (a dry run's begins "would rename N"). Gives
// kExitSomeFailed when any file failed, or when the output stream could not
// be written (see WithOutputWritten).
// Renames go through `renamer`; `journal` (when given) records the run, see
// batch::RunBatch. With request.byContent each file's start is read through
// `content`, which must then be given (batch::RunContentBatch), and with
// request.verbose each file kept for a reason is told as
// "path: unchanged (reason)".
int RunBatchCommand(const batch::BatchRequest& request, platform::FileSystem& files,
                    platform::Renamer& renamer, platform::JournalStore& journals,
                    const ConsoleStreams& streams, journal::JournalingFileSystem* journal = nullptr,
                    std::string workingFolder = {}, platform::FileContent* content = nullptr);

}  // namespace tessaline::console
