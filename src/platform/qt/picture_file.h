#pragma once

#include <QCursor>
#include <QIcon>
#include <QString>
#include <optional>

namespace tessaline::platform::qt {

// A pointer picture from a .cur or .ico file. A .cur file's own hot spot is
// honoured (Qt's image reader drops it); an .ico file points with its centre.
// Nothing when the file cannot be read as a picture.
std::optional<QCursor> LoadCursorPicture(const QString& path);

}  // namespace tessaline::platform::qt
