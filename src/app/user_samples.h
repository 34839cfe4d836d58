#pragma once

#include <string>

namespace tessaline::app {

// The Samples folder that the sample commands list, store and open (bytes,
// no trailing separator). A copy of the program in a folder the user may
// write to, such as the build tree, uses the one beside it (see
// IsUsersOwnCopy). An installed copy's samples belong to its package: it
// uses the user's own copy in <dataHome>/tessaline-works/Samples instead,
// made from the shipped files when it does not exist yet. When that copy
// cannot be made, or no data home is known (empty), the shipped folder is
// used, so the samples still load.
std::string SamplesFolderFor(const std::string& programFolder, bool usersOwnCopy,
                             const std::string& dataHome);

// Whether the copy of the program in `programFolder` is the user's own, to
// rename the samples beside it: a folder the user owns and may write to, and
// that no package owns (the lists of the files of installed Debian packages
// lie in `packageLists`). Root may write anywhere, so write access alone
// would let root rename an installed package's files.
inline constexpr char kPackageLists[] = "/var/lib/dpkg/info";
bool IsUsersOwnCopy(const std::string& programFolder,
                    const std::string& packageLists = kPackageLists);

// $XDG_DATA_HOME when it is an absolute path, otherwise ~/.local/share;
// empty when HOME is not an absolute path either.
std::string UserDataHome();

}  // namespace tessaline::app
