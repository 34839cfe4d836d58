#pragma once

#include "platform/services.h"

namespace tessaline::filelist {

// "Add File(s)": the files chosen in the file-open dialog become rows, in the
// dialog's order.
void AddFilesCommand(const platform::Services& services);

}  // namespace tessaline::filelist
