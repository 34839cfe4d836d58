#pragma once

#include <string>

#include "platform/dialogs.h"
#include "platform/qt/progress_bar_control.h"

namespace tessaline::app {

// The window's dialogs, each shown over a progress bar drawn exactly as it
// stands. The bar is drawn at its own pace while a run moves, so the latest
// file may not be on it yet; a dialog waits for the user, who then reads the
// bar (it names the file a report is about, which the report does not), and
// so may assistive technology.
class ExactBarDialogs : public platform::Dialogs {
 public:
  ExactBarDialogs(platform::Dialogs& dialogs, platform::qt::ProgressBarControl& bar)
      : m_dialogs(dialogs), m_bar(bar) {}

  platform::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                      platform::MessageButtons buttons,
                                      platform::MessageIcon icon) override;
  std::string ShowOpen(const platform::OpenFileDialogSettings& settings) override;
  std::string BrowseForFolder(const std::string& prompt, const std::string& startFolder) override;
  std::string InputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;

 private:
  platform::Dialogs& m_dialogs;
  platform::qt::ProgressBarControl& m_bar;
};

}  // namespace tessaline::app
