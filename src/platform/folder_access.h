#pragma once

#include <string>

namespace tessaline::platform {

// Whether the user may change the names in a folder. It is a look ahead for
// a preview, not a promise: the rename itself still decides.
class FolderAccess {
 public:
  virtual ~FolderAccess() = default;

  // False when the user may not rename files in `folder` (no permission to
  // write there, a read-only file system); true otherwise, and whenever it
  // cannot be told.
  virtual bool MayRenameIn(const std::string& folder) = 0;
};

}  // namespace tessaline::platform
