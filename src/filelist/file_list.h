#pragma once

#include <string>

#include "platform/controls.h"

namespace tessaline::filelist {

// Appends one row holding `path`, with no test of any kind.
void AddFileRow(platform::FileListControl& list, const std::string& path);

// True when some row's text equals `path` exactly (case-sensitive).
bool ListContainsPath(const platform::FileListControl& list, const std::string& path);

// The window is busy exactly while it shows the wait pointer.
bool IsBusy(const platform::WindowPointer& pointer);

// Removes the selected row, unless the window is busy or nothing is selected.
void RemoveSelectedRow(platform::FileListControl& list, const platform::WindowPointer& pointer);

}  // namespace tessaline::filelist
