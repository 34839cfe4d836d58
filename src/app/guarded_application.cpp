/*
 * Catches any exception that escapes an event handler in notify() and reports it once, in a
 * message box with a support request added to the description. While a box is already up, or when
 * showing one fails, the description goes to standard error instead. The application owns a
 * default Qt dialogs object, and SetDialogs can point m_dialogs elsewhere.
 */
#include "app/guarded_application.h"

#include <cstdio>

#include "platform/error_report.h"
#include "platform/failure.h"
#include "platform/qt/qt_dialogs.h"

#ifndef TESSALINE_SUPPORT_ADDRESS
#error "TESSALINE_SUPPORT_ADDRESS comes from the build settings"
#endif

namespace tessaline::app {

GuardedApplication::GuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv), m_ownDialogs(std::make_unique<platform::qt::QtDialogs>()) {
  // m_dialogs starts at the owned dialogs, so Report has a target before SetDialogs is ever
  // called.
  m_dialogs = m_ownDialogs.get();
}

GuardedApplication::~GuardedApplication() = default;

std::string GuardedApplication::Message(std::string_view description,
                                        std::string_view supportAddress) {
  return std::string(description) + platform::SupportRequest(supportAddress);
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    Report(platform::DescribeCurrentException());
    // False tells Qt the event was not handled; the event loop then carries on.
    return false;
  }
}

void GuardedApplication::Report(const std::string& description) {
  // The message box runs an event loop of its own; a failure met while it
  // is up is written out rather than stacking a second box on the first.
  if (m_reporting) {
    std::fprintf(stderr, "%s\n", description.c_str());
    return;
  }
  m_reporting = true;
  try {
    // Only the Qt dialogs take an owner; any other Dialogs is used as it is.
    if (auto* qtDialogs = dynamic_cast<platform::qt::QtDialogs*>(m_dialogs)) {
      qtDialogs->SetOwner(activeWindow());
    }
    m_dialogs->ShowMessage(Message(description, TESSALINE_SUPPORT_ADDRESS),
                           std::string(platform::kErrorReportTitle), platform::MessageButtons::Ok,
                           platform::MessageIcon::Exclamation);
  } catch (...) {
    std::fprintf(stderr, "%s\n", description.c_str());
  }
  // The flag is cleared after the catch as well, so one failed box does not send every later
  // failure to standard error.
  m_reporting = false;
}

}  // namespace tessaline::app
