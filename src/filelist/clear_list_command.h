#pragma once

#include "platform/services.h"

namespace tessaline::filelist {

// "Clear List": empties the list at once, unless the window is busy.
void ClearFileList(platform::Services& services);

}  // namespace tessaline::filelist
