#pragma once

#include <string_view>

#include "platform/services.h"

namespace tessaline::samples {

inline constexpr std::string_view kSnapshotKey = "Snapshot";

// Lists the Samples folder beside the program and stores the scrambled list
// under "Snapshot". Has no trap of its own: a failure passes to the caller.
void SaveSampleList(const platform::Services& services);

// "Load Sample/Example Files".
void LoadSampleFilesCommand(const platform::Services& services);

}  // namespace tessaline::samples
