#pragma once

#include <QApplication>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialogs.h"

namespace tessaline::app {

// The program's application object. Every event passes through notify(), so
// it is the one place where a failure that no handler caught (a bug, or a
// kind of failure nobody expected) can still be met: Qt cannot carry an
// exception through its own code, and without this the program would end.
// The failure is shown, the event counts as not handled, and the program
// goes on.
class GuardedApplication : public QApplication {
 public:
  GuardedApplication(int& argc, char** argv);
  ~GuardedApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Where the message goes; by default a message box over the active window.
  void SetDialogs(platform::Dialogs* dialogs) { m_dialogs = dialogs; }

  static std::string Message(std::string_view description, std::string_view supportAddress);

 private:
  void Report(const std::string& description);

  std::unique_ptr<platform::Dialogs> m_ownDialogs;
  platform::Dialogs* m_dialogs = nullptr;
  bool m_reporting = false;
};

}  // namespace tessaline::app
