#pragma once

#include <string_view>

#include "platform/services.h"

namespace tessaline::filelist {

inline constexpr std::string_view kAddFilesLocation =
    "in Brackwater2021/08/31.Form1.PushButton1_Click ";
inline constexpr std::string_view kAddFilesDialogTitle =
    "Add File(s) - Hold Ctrl to select multiple files";
inline constexpr std::string_view kAddFilesDialogFilter = "All Files (*.*)|*.*";
inline constexpr std::size_t kAddFilesMaxFileSize = 30000;
inline constexpr std::string_view kTooManyFiles =
    "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.";

// "Add File(s)": the files chosen in the file-open dialog become rows, in the
// dialog's order.
void AddFilesCommand(platform::Services& services);

}  // namespace tessaline::filelist
