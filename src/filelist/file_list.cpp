#include "filelist/file_list.h"

namespace tessaline::filelist {

void AddFileRow(platform::FileListControl& list, const std::string& path) { list.AddRow(path); }

bool ListContainsPath(const platform::FileListControl& list, const std::string& path) {
  const std::size_t count = list.RowCount();
  for (std::size_t i = 1; i <= count; ++i) {
    if (list.RowText(i) == path) return true;
  }
  return false;
}

bool IsBusy(const platform::WindowPointer& pointer) {
  return pointer.Get() == platform::kPointerWait;
}

void RemoveSelectedRow(platform::FileListControl& list, const platform::WindowPointer& pointer) {
  if (IsBusy(pointer)) return;
  if (list.RowCount() == 0) return;
  const std::size_t selected = list.SelectedRow();
  if (selected == 0 || selected > list.RowCount()) return;
  list.RemoveRow(selected);
}

}  // namespace tessaline::filelist
