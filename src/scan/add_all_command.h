#pragma once

#include "platform/services.h"

namespace tessaline::scan {

// "Add All Files In Folder": asks for an extension and a folder, then lists
// every matching file of the folder's whole tree.
void AddAllFilesInFolder(const platform::Services& services);

}  // namespace tessaline::scan
