#include "platform/qt/file_url.h"

#include <QByteArray>
#include <QSysInfo>

namespace tessaline::platform::qt {

namespace {

bool IsThisMachine(const QString& host) {
  if (host.isEmpty() || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
    return true;
  }
  // Host names are case-blind; QUrl has already lowered the URL's.
  const QString thisMachine = QSysInfo::machineHostName();
  return !thisMachine.isEmpty() && host.compare(thisMachine, Qt::CaseInsensitive) == 0;
}

}  // namespace

std::optional<std::string> LocalFilePath(const QUrl& url) {
  if (!url.isValid() || url.scheme() != QStringLiteral("file")) return std::nullopt;
  if (!IsThisMachine(url.host())) return std::nullopt;
  const QByteArray name = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (!name.startsWith('/') || name.contains('\0')) return std::nullopt;
  return std::string(name.constData(), static_cast<std::size_t>(name.size()));
}

}  // namespace tessaline::platform::qt
