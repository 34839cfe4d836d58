#pragma once

#include <string>
#include <vector>

#include "platform/shell.h"

namespace tessaline::fakes {

class FakeShell : public platform::Shell {
 public:
  std::vector<std::string> openedFolders;
  platform::ScreenPoint cursor{0, 0};

  void OpenFolder(const std::string& folder) override { openedFolders.push_back(folder); }
  platform::ScreenPoint CursorPosition() override { return cursor; }
};

}  // namespace tessaline::fakes
