#pragma once

#include <QIcon>

namespace tessaline::app {

// The application icon, with a picture drawn for each size the desktop asks
// for, so small icons stay crisp instead of being scaled down.
QIcon ApplicationIcon();

}  // namespace tessaline::app
