#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/dialogs.h"

namespace tessaline::platform {

inline constexpr std::string_view kErrorReportTitle = "Application Error";

// The last line of every report of a failure, after a blank line: whom to
// tell. The bare carriage returns are deliberate; the dialog shows each as a
// line break.
inline std::string SupportRequest(std::string_view supportAddress) {
  std::string text = "\r\rPlease email screenshot of this message to ";
  text += supportAddress;
  return text;
}

// The message every trapped handler shows when one of its steps fails: what
// went wrong, where (location text and the step's line label), and whom to
// tell.
class ErrorReport {
 public:
  ErrorReport(Dialogs& dialogs, std::string supportAddress)
      : m_dialogs(dialogs), m_supportAddress(std::move(supportAddress)) {}

  static std::string Text(std::string_view description, std::string_view location, int line,
                          std::string_view supportAddress) {
    std::string text(description);
    text += "\r\n";
    text += location;
    text += "at line ";
    text += std::to_string(line);
    text += SupportRequest(supportAddress);
    return text;
  }

  void Show(std::string_view description, std::string_view location, int line) {
    m_dialogs.ShowMessage(Text(description, location, line, m_supportAddress),
                          std::string(kErrorReportTitle), MessageButtons::Ok,
                          MessageIcon::Exclamation);
  }

 private:
  Dialogs& m_dialogs;
  std::string m_supportAddress;
};

}  // namespace tessaline::platform
