#pragma once

#include <string>

namespace tessaline::app {

// The Samples folder that the sample commands list, store and open (bytes,
// no trailing separator). A copy of the program in a folder the user may
// write to, such as the build tree, uses the one beside it. An installed
// copy's folder belongs to root, so renaming the samples there fails: it
// uses the user's own copy in <dataHome>/tessaline-works/Samples instead,
// made from the shipped files when it does not exist yet. When that copy
// cannot be made, or no data home is known (empty), the shipped folder is
// used, so the samples still load.
std::string SamplesFolderFor(const std::string& programFolder, bool programFolderWritable,
                             const std::string& dataHome);

// $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share;
// empty when HOME is not an absolute path either.
std::string UserDataHome();

}  // namespace tessaline::app
