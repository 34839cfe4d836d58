#pragma once

namespace tessaline::platform::posix {

// Makes sure descriptors 0, 1 and 2 are open, on /dev/null where they were
// closed. A program started with one of them closed would otherwise hand
// that number to the next file it opens (a run's journal, say), and every
// line meant for the terminal would be written into that file. Opened for
// reading only, so that writing to a closed output still fails as it did.
// Call first thing, before anything is opened.
void OpenStandardStreams();

}  // namespace tessaline::platform::posix
