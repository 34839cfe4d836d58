#include "filelist/clear_list_command.h"

#include "filelist/file_list.h"
#include "platform/steps.h"

namespace tessaline::filelist {

namespace {
constexpr std::string_view kLocation = "in Brackwater2021/08/31.Form1.PushButton3_Click ";
}

void ClearFileList(platform::Services& services) {
  platform::Steps steps(services.errorReport, kLocation);
  if (!steps.Test(102, [&] { return !IsBusy(services.pointer); })) return;
  steps.Do(104, [&] { services.list.Clear(); });
}

}  // namespace tessaline::filelist
