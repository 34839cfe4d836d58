#pragma once

#include "platform/folder_access.h"

namespace tessaline::platform::posix {

// Asks the kernel with the effective user's rights, so that root, groups,
// access control lists and read-only mounts are all taken into account.
class PosixFolderAccess : public FolderAccess {
 public:
  bool MayRenameIn(const std::string& folder) override;
};

}  // namespace tessaline::platform::posix
