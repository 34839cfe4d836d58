#include "console/written_output.h"

#include <cerrno>
#include <cstring>

#include "console/batch_command.h"

namespace tessaline::console {

int WithOutputWritten(std::FILE* out, std::FILE* err, int status) {
  errno = 0;
  const bool lost = std::fflush(out) != 0 || std::ferror(out) != 0;
  if (!lost) return status;
  // A failure met by an earlier write, when the stream's buffer filled, left
  // no cause behind.
  const int cause = errno;
  std::fprintf(err, "tessaline-works: write error%s%s\n", cause != 0 ? ": " : "",
               cause != 0 ? std::strerror(cause) : "");
  // Told once, however many times the stream is checked.
  std::clearerr(out);
  return status == kExitAllDone ? kExitSomeFailed : status;
}

}  // namespace tessaline::console
