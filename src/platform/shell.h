#pragma once

#include <string>

namespace tessaline::platform {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows the folder in the desktop's file manager. What becomes of the
  // request is the desktop's business; it never fails.
  virtual void OpenFolder(const std::string& folder) = 0;

  // The pointer's position on the screen, in logical pixels.
  virtual ScreenPoint CursorPosition() = 0;
};

}  // namespace tessaline::platform
