#pragma once

#include <string_view>

#include "platform/services.h"

namespace tessaline::scan {

inline constexpr std::string_view kExtensionKey = "Extension";
inline constexpr std::string_view kLastFolderKey = "LastFolder";
inline constexpr std::string_view kDefaultExtension = "*";
inline constexpr std::string_view kExtensionPrompt =
    "Enter file extension to load:\r\r"
    "(* for all files, txt for all txt files, doc for all doc files, etc.)";
inline constexpr std::string_view kFolderPrompt = "Please select folder:";

// "Add All Files In Folder": asks for an extension and a folder, then lists
// every matching file of the folder's whole tree.
void AddAllFilesInFolder(platform::Services& services);

}  // namespace tessaline::scan
