#include "app/exact_bar_dialogs.h"

namespace tessaline::app {

platform::MessageAnswer ExactBarDialogs::ShowMessage(const std::string& text,
                                                     const std::string& title,
                                                     platform::MessageButtons buttons,
                                                     platform::MessageIcon icon) {
  m_bar.Draw();
  return m_dialogs.ShowMessage(text, title, buttons, icon);
}

std::string ExactBarDialogs::ShowOpen(const platform::OpenFileDialogSettings& settings) {
  m_bar.Draw();
  return m_dialogs.ShowOpen(settings);
}

std::string ExactBarDialogs::BrowseForFolder(const std::string& prompt,
                                             const std::string& startFolder) {
  m_bar.Draw();
  return m_dialogs.BrowseForFolder(prompt, startFolder);
}

std::string ExactBarDialogs::InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) {
  m_bar.Draw();
  return m_dialogs.InputBox(prompt, title, defaultText);
}

}  // namespace tessaline::app
