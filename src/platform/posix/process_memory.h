#pragma once

namespace tessaline::platform::posix {

// For a process that works in large phases, such as a batch run: the walk's
// lists, then the plan's tables, then the renames, each phase freeing what
// the one before built. By default the C library hands large freed blocks
// straight back to the system, so the next phase starts on fresh pages, and
// the first touch of each fresh page is a fault of its own, which on a
// virtual machine that traps every fault costs more than the work done on
// the page. Afterwards freed memory stays in the process for the next phase,
// and the first few hundred megabytes of the heap are backed by large pages
// where the system allows, so that even the first phase meets few faults.
// Call once, early; a C library without these settings ignores the request.
void KeepFreedMemory();

}  // namespace tessaline::platform::posix
