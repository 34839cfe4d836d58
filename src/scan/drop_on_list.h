#pragma once

#include <string>
#include <vector>

#include "platform/services.h"

namespace tessaline::scan {

// Files and folders dropped on the list, in the order the drag gave them (the
// window's drop, and paths named on the command line). A file becomes one
// row exactly as dropped; a folder adds every admitted file of its whole
// tree, walked as "Add All Files In Folder" walks one. A path that cannot be
// taken (it vanished, or reading it failed) is left out and the drop goes
// on; the drop shows nothing of its own and lets no platform failure out.
void DropOnList(platform::Services& services, const std::vector<std::string>& paths);

}  // namespace tessaline::scan
