#include "samples/sample_files.h"

namespace tessaline::samples {

// The sample list and its loader arrive with the sample files work.
void SaveSampleList(const platform::Services&) {}
void LoadSampleFilesCommand(const platform::Services&) {}

}  // namespace tessaline::samples
