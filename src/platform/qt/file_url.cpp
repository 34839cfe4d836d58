#include "platform/qt/file_url.h"

#include <QByteArray>

namespace tessaline::platform::qt {

std::optional<std::string> LocalFilePath(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QStringLiteral("file")) return std::nullopt;
  const QString host = url.host();
  if (!host.isEmpty() && host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  const QByteArray name = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!name.startsWith('/') || name.contains('\0')) return std::nullopt;
  return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

}  // namespace tessaline::platform::qt
