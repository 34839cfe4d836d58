#pragma once

namespace tessaline::platform::posix {

// For a process that works in large phases, such as a batch run: the walk's
// lists, then the plan's tables, then the renames, each phase freeing what
// the one before built. By default the C library hands large freed blocks
// straight back to the system, so the next phase starts on fresh pages, and
// the first touch of each fresh page is a fault of its own, which on a
// virtual machine that traps every fault costs more than the work done on
// the page. Afterwards freed memory stays in the process for the next phase.
// Call once, early; a C library without these settings ignores the request.
void KeepFreedMemory();

}  // namespace tessaline::platform::posix
