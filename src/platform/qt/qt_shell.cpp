#include "platform/qt/qt_shell.h"

#include <QCursor>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace tessaline::platform::qt {

void QtShell::OpenFolder(const std::string& folder) {
  QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(folder.c_str())));
}

ScreenPoint QtShell::CursorPosition() {
  const QPoint position = QCursor::pos();
  return {position.x(), position.y()};
}

}  // namespace tessaline::platform::qt
