#include "filelist/add_files_command.h"

namespace tessaline::filelist {

// The dialog and its result arrive with the Add File(s) work.
void AddFilesCommand(const platform::Services&) {}

}  // namespace tessaline::filelist
