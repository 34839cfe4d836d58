#pragma once

#include <set>
#include <string>

#include "platform/folder_access.h"

namespace tessaline::fakes {

// Folders the user may not rename in, as the test says; every look is kept.
class FakeFolderAccess : public platform::FolderAccess {
 public:
  std::set<std::string> denied;  // folder paths as asked, with their separator
  std::multiset<std::string> asked;

  bool MayRenameIn(const std::string& folder) override {
    asked.insert(folder);
    return !denied.contains(folder);
  }
};

}  // namespace tessaline::fakes
