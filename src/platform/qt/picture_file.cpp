#include "platform/qt/picture_file.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace tessaline::platform::qt {

namespace {

// ICONDIR (6 bytes) then the first ICONDIRENTRY; in a cursor file (type 2)
// the entry's planes and bit-count fields hold the hot spot instead.
std::optional<QPoint> CursorHotSpot(const QByteArray& header) {
  if (header.size() < 6 + 16) return std::nullopt;
  const auto byte = [&](int i) { return static_cast<unsigned char>(header[i]); };
  const int type = byte(2) | (byte(3) << 8);
  if (byte(0) != 0 || byte(1) != 0 || type != 2) return std::nullopt;
  const int x = byte(6 + 4) | (byte(6 + 5) << 8);
  const int y = byte(6 + 6) | (byte(6 + 7) << 8);
  return QPoint(x, y);
}

}  // namespace

std::optional<QCursor> LoadCursorPicture(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const std::optional<QPoint> hotSpot = CursorHotSpot(file.peek(22));
  QImageReader reader(&file);
  // Qt reads both icons and cursors through its "ico" plugin; naming the
  // format spares it guessing from a content it may not probe for cursors.
  reader.setFormat(hotSpot ? "cur" : "ico");
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  const QPixmap pixmap = QPixmap::fromImage(image);
  if (hotSpot) return QCursor(pixmap, hotSpot->x(), hotSpot->y());
  return QCursor(pixmap);
}

}  // namespace tessaline::platform::qt
