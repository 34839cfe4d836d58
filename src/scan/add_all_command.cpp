#include "scan/add_all_command.h"

namespace tessaline::scan {

// The prompts and the walk arrive with the folder scanning work.
void AddAllFilesInFolder(const platform::Services&) {}

}  // namespace tessaline::scan
