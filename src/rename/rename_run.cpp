#include "rename/rename_run.h"

namespace tessaline::rename {

// The run itself arrives with the rename work.
void RenameRun::Start() {}

}  // namespace tessaline::rename
