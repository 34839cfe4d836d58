#include "platform/qt/qt_event_loop.h"

#include <QCoreApplication>

namespace tessaline::platform::qt {

void QtEventLoop::Yield() { QCoreApplication::processEvents(); }

}  // namespace tessaline::platform::qt
