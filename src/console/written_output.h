#pragma once

#include <cstdio>

namespace tessaline::console {

// Output that never reached its file is a failure like a file that could not
// be renamed: a script reading it would otherwise take part of an answer for
// the whole. Writes out what `out` still holds; when anything written to it
// was lost (a full disk, a closed stream), says so on `err` once, with the
// cause where the system gave one, and gives kExitSomeFailed in place of
// kExitAllDone. Any other status is kept.
int WithOutputWritten(std::FILE* out, std::FILE* err, int status);

}  // namespace tessaline::console
