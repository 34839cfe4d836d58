#pragma once

#include <string>
#include <string_view>

#include "platform/services.h"

namespace tessaline::samples {

inline constexpr std::string_view kSnapshotKey = "Snapshot";
inline constexpr std::string_view kSamplesFolder = "/Samples";
inline constexpr std::string_view kSampleExtension = "csv";
inline constexpr std::string_view kOpenSamplesFolderQuestion =
    "Would you like this software to open the folder where these sample files are stored (so that "
    "you can view them before working with them)?";

// The full path of every file in the Samples folder (beside the program
// unless Services names another), joined with "|"; the empty text when the
// folder is empty or missing. A name holding "|" is left out: the list
// could not give it back whole.
std::string SampleList(platform::Services& services);

// Lists the Samples folder and stores the scrambled list under "Snapshot".
// Has no trap of its own: a failure passes to the caller.
void SaveSampleList(platform::Services& services);

// Appends every stored sample that still exists, is not listed yet and lies
// in the Samples folder (nothing else the stored text may hold), then offers
// to open the Samples folder. When "Snapshot" is absent (start-up could not
// store it) or names nothing in this Samples folder (another copy of the
// program stored its own), the folder is listed afresh instead; the stored
// value is only ever written by start-up. Has no trap of its own.
void AddSampleFiles(platform::Services& services);

// "Load Sample/Example Files".
void LoadSampleFilesCommand(platform::Services& services);

}  // namespace tessaline::samples
