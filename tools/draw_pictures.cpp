// Draws the product's pictures: the application icon in the sizes the window
// and the desktop's icon theme use, the hand pointer HAND-M.CUR and the
// row-drag pointer drag.ico. Every shape is drawn here from plain geometry;
// the generated files are committed, so a build never runs this tool.
//
// Usage: draw_pictures SOURCE_FOLDER (the repository root)

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

const QColor kOutline(0x1d, 0x24, 0x2b);
const QColor kTileLight(0x2a, 0xa1, 0x98);
const QColor kTileDark(0x17, 0x5e, 0x7a);
const QColor kPaper(0xfb, 0xfb, 0xf8);
const QColor kPaperShade(0xd9, 0xe4, 0xe6);
const QColor kAmber(0xf2, 0xa5, 0x1a);
const QColor kRowBlue(0xcf, 0xe3, 0xff);

// The icon is designed on a 256-unit grid and scaled to each size. Below 32
// pixels the decorations that would only blur are left out.
QImage DrawIcon(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 256.0, size / 256.0);
  const bool small = size < 32;

  // The tile: a rounded square, lit from the top left.
  QLinearGradient tileGradient(0, 0, 256, 256);
  tileGradient.setColorAt(0, kTileLight);
  tileGradient.setColorAt(1, kTileDark);
  const QRectF tile = small ? QRectF(4, 4, 248, 248) : QRectF(12, 12, 232, 232);
  p.setPen(Qt::NoPen);
  p.setBrush(tileGradient);
  p.drawRoundedRect(tile, 44, 44);

  // A faint tessellation of triangles across the tile.
  if (!small) {
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(tile, 44, 44);
    p.setClipPath(clip);
    p.setBrush(QColor(255, 255, 255, 22));
    for (int row = 0; row < 6; ++row) {
      for (int col = -1; col < 6; ++col) {
        if ((row + col) % 2 != 0) continue;
        const double x = col * 48 + (row % 2) * 24;
        const double y = row * 42 + 6;
        const QPointF triangle[] = {{x, y + 42}, {x + 24, y}, {x + 48, y + 42}};
        p.drawPolygon(triangle, 3);
      }
    }
    p.restore();
  }

  // A sheet of paper with a folded corner, at an offset and a slight turn.
  const auto sheetPath = [](double left, double top, double width, double height, double fold) {
    QPainterPath path;
    path.moveTo(left, top);
    path.lineTo(left + width - fold, top);
    path.lineTo(left + width, top + fold);
    path.lineTo(left + width, top + height);
    path.lineTo(left, top + height);
    path.closeSubpath();
    return path;
  };
  const double outlineWidth = small ? 10 : 6;
  p.setPen(QPen(kOutline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

  // Two sheets behind: many files at once.
  if (!small) {
    for (const auto& [angle, shade] : {std::pair{-12.0, 0.72}, std::pair{-6.0, 0.86}}) {
      p.save();
      p.translate(128, 140);
      p.rotate(angle);
      p.translate(-128, -140);
      p.setBrush(QColor::fromRgbF(kPaperShade.redF() * shade + (1 - shade) * 0.3,
                                  kPaperShade.greenF() * shade + (1 - shade) * 0.4,
                                  kPaperShade.blueF() * shade + (1 - shade) * 0.45));
      p.drawPath(sheetPath(66, 44, 124, 164, 34));
      p.restore();
    }
  }

  const double left = small ? 56 : 72, top = small ? 28 : 40, width = small ? 144 : 124,
               height = small ? 200 : 168, fold = small ? 48 : 36;
  p.setBrush(kPaper);
  p.drawPath(sheetPath(left, top, width, height, fold));
  p.setBrush(kPaperShade);
  QPainterPath corner;
  corner.moveTo(left + width - fold, top);
  corner.lineTo(left + width - fold, top + fold);
  corner.lineTo(left + width, top + fold);
  corner.closeSubpath();
  p.drawPath(corner);

  // Lines of comma-separated text on the sheet.
  if (!small) {
    p.setPen(QPen(QColor(0x8a, 0x99, 0xa3), 7, Qt::SolidLine, Qt::RoundCap));
    for (int line = 0; line < 4; ++line) {
      const double y = top + fold + 14 + line * 19;
      p.drawLine(QPointF(left + 18, y), QPointF(left + 44, y));
      p.drawLine(QPointF(left + 56, y), QPointF(left + 80, y));
      p.drawLine(QPointF(left + 92, y), QPointF(left + width - 18, y));
    }
  }

  // The tag across the foot of the sheet: a dot and the extension after it.
  const QRectF tag = small ? QRectF(28, 150, 200, 76) : QRectF(52, 156, 164, 56);
  p.setPen(QPen(kOutline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(kAmber);
  p.drawRoundedRect(tag, tag.height() / 2.6, tag.height() / 2.6);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  const double dot = tag.height() * 0.28;
  p.drawEllipse(QPointF(tag.left() + tag.height() * 0.62, tag.bottom() - tag.height() * 0.34),
                dot / 2 + 2, dot / 2 + 2);
  const QRectF extension(tag.left() + tag.height() * 1.05, tag.top() + tag.height() * 0.3,
                         tag.width() - tag.height() * 1.5, tag.height() * 0.4);
  p.drawRoundedRect(extension, extension.height() / 2, extension.height() / 2);
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// A pointing hand, the index finger up, in a 32 x 32 picture. Returns the
// picture; the fingertip is at (kHandTipX, kHandTipY).
constexpr int kHandTipX = 11;
constexpr int kHandTipY = 1;

QImage DrawHand() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);

  QPainterPath hand;
  hand.setFillRule(Qt::WindingFill);
  // The index finger, its round tip ending at the hot spot.
  hand.addRoundedRect(QRectF(8.5, 1.5, 5, 17), 2.5, 2.5);
  // Three folded fingers as knuckles along the top of the palm.
  hand.addRoundedRect(QRectF(13, 10.5, 4.5, 8), 2.2, 2.2);
  hand.addRoundedRect(QRectF(17, 11.5, 4.5, 8), 2.2, 2.2);
  hand.addRoundedRect(QRectF(21, 13, 4, 7), 2, 2);
  // The palm and the wrist.
  QPainterPath palm;
  palm.moveTo(8.5, 16);
  palm.lineTo(25, 16.5);
  palm.cubicTo(25.5, 22, 24.5, 26, 22, 28.5);
  palm.lineTo(22, 30.5);
  palm.lineTo(11, 30.5);
  palm.lineTo(11, 28.5);
  palm.cubicTo(9.5, 27, 8.5, 25, 8.5, 22);
  palm.closeSubpath();
  hand.addPath(palm);
  // The thumb, bent out to the left.
  QPainterPath thumb;
  thumb.moveTo(9, 18);
  thumb.cubicTo(7, 16, 4.5, 14.5, 3.5, 16);
  thumb.cubicTo(2.5, 17.5, 4, 19.5, 5.5, 21);
  thumb.cubicTo(7, 23, 8.5, 25, 9.5, 25.5);
  thumb.closeSubpath();
  hand.addPath(thumb);
  const QPainterPath outline = hand.simplified();

  p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::white);
  p.drawPath(outline);
  // Creases between the folded fingers, and the cuff.
  p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(13.2, 14.5), QPointF(13.2, 18));
  p.drawLine(QPointF(17.2, 15), QPointF(17.2, 18.5));
  p.drawLine(QPointF(21.2, 16), QPointF(21.2, 19));
  p.drawLine(QPointF(11, 28.5), QPointF(22, 28.5));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The row-drag pointer: a list row between an up and a down arrow. It is an
// .ico, which points with its centre, so the row sits on the centre.
QImage DrawDragPointer() {
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  p.setBrush(Qt::black);

  QPainterPath arrows;
  const QPointF up[] = {{16, 1.5},  {22.5, 8.5}, {18, 8.5}, {18, 11.5},
                        {14, 11.5}, {14, 8.5},   {9.5, 8.5}};
  const QPointF down[] = {{16, 30.5}, {22.5, 23.5}, {18, 23.5}, {18, 20.5},
                          {14, 20.5}, {14, 23.5},   {9.5, 23.5}};
  arrows.addPolygon(QPolygonF(std::begin(up), std::end(up)));
  arrows.closeSubpath();
  arrows.addPolygon(QPolygonF(std::begin(down), std::end(down)));
  arrows.closeSubpath();
  p.drawPath(arrows);

  p.setPen(QPen(kOutline, 1.0));
  p.setBrush(kRowBlue);
  p.drawRect(QRectF(3.5, 12.5, 25, 7));
  p.setPen(QPen(kOutline, 1.0, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(6, 16), QPointF(15, 16));
  p.drawLine(QPointF(17, 16), QPointF(24, 16));
  p.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

void PutWord(QByteArray& out, int value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void PutLong(QByteArray& out, quint32 value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// One picture as an icon (type 1) or cursor (type 2) file: a 32-bit
// device-independent bitmap with its transparency mask, rows bottom up. In a
// cursor file the entry's two words after the sizes carry the hot spot.
QByteArray IconFileBytes(const QImage& picture, int type, int hotX, int hotY) {
  const int w = picture.width(), h = picture.height();
  const int maskStride = ((w + 31) / 32) * 4;
  const quint32 imageBytes = static_cast<quint32>(40 + w * h * 4 + maskStride * h);

  QByteArray out;
  PutWord(out, 0);
  PutWord(out, type);
  PutWord(out, 1);
  out += static_cast<char>(w & 0xFF);
  out += static_cast<char>(h & 0xFF);
  out += '\0';  // no palette
  out += '\0';
  PutWord(out, type == 2 ? hotX : 1);
  PutWord(out, type == 2 ? hotY : 32);
  PutLong(out, imageBytes);
  PutLong(out, 6 + 16);

  PutLong(out, 40);
  PutLong(out, static_cast<quint32>(w));
  PutLong(out, static_cast<quint32>(h * 2));
  PutWord(out, 1);
  PutWord(out, 32);
  PutLong(out, 0);
  PutLong(out, static_cast<quint32>(w * h * 4 + maskStride * h));
  for (int i = 0; i < 4; ++i) PutLong(out, 0);

  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const QRgb pixel = picture.pixel(x, y);
      out += static_cast<char>(qBlue(pixel));
      out += static_cast<char>(qGreen(pixel));
      out += static_cast<char>(qRed(pixel));
      out += static_cast<char>(qAlpha(pixel));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(maskStride, '\0');
    for (int x = 0; x < w; ++x) {
      if (qAlpha(picture.pixel(x, y)) == 0)
        row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
    }
    out += row;
  }
  return out;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: draw_pictures SOURCE_FOLDER\n");
    return 2;
  }
  const QDir root(QString::fromLocal8Bit(argv[1]));
  if (!root.mkpath(QStringLiteral("resources/icons")) || !root.mkpath(QStringLiteral("support"))) {
    std::fprintf(stderr, "cannot make the picture folders under %s\n", argv[1]);
    return 1;
  }
  for (const int size : kIconSizes) {
    const QString path =
        root.filePath(QStringLiteral("resources/icons/tessaline-works-%1.png").arg(size));
    if (!DrawIcon(size).save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  if (!WriteFile(root.filePath(QStringLiteral("support/HAND-M.CUR")),
                 IconFileBytes(DrawHand(), 2, kHandTipX, kHandTipY)) ||
      !WriteFile(root.filePath(QStringLiteral("support/drag.ico")),
                 IconFileBytes(DrawDragPointer(), 1, 0, 0))) {
    return 1;
  }
  return 0;
}
