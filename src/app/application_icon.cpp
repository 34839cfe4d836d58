#include "app/application_icon.h"

#include <QString>

// The pictures are compiled into a static library, whose resources the
// linker would drop unless something asks for them by name.
static void InitPictureResources() { Q_INIT_RESOURCE(tessaline); }

namespace tessaline::app {

namespace {
constexpr int kDrawnSizes[] = {16, 22, 24, 32, 48, 64, 128};
}

QIcon ApplicationIcon() {
  static const bool registered = (InitPictureResources(), true);
  (void)registered;
  QIcon icon(QStringLiteral(":/icons/tessaline-works.png"));
  for (const int size : kDrawnSizes) {
    icon.addFile(QStringLiteral(":/icons/icons/tessaline-works-%1.png").arg(size),
                 QSize(size, size));
  }
  return icon;
}

}  // namespace tessaline::app
