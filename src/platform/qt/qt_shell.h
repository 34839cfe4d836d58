#pragma once

#include "platform/shell.h"

namespace tessaline::platform::qt {

class QtShell : public Shell {
 public:
  void OpenFolder(const std::string& folder) override;
  ScreenPoint CursorPosition() override;
};

}  // namespace tessaline::platform::qt
