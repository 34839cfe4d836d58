#include "platform/qt/qt_settings_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/failure.h"

namespace tessaline::platform::qt {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Describe(QSettings::Status status, const QString& path) {
  if (status == QSettings::AccessError) {
    return "Permission denied: the settings file " + path.toStdString() +
           " cannot be written";
  }
  return "The settings file " + path.toStdString() + " is not in a readable format";
}

}  // namespace

QtSettingsStore::QtSettingsStore(const QString& filePath, const QString& section)
    : m_section(section), m_settings(filePath, QSettings::IniFormat) {}

QString QtSettingsStore::DefaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quenlark.ini");
}

std::optional<std::string> QtSettingsStore::Read(std::string_view key) {
  // Another copy of the program may have written since our last look.
  m_settings.sync();
  const QString fullKey = m_section + QLatin1Char('/') + ToQString(key);
  if (!m_settings.contains(fullKey)) return std::nullopt;
  const QVariant value = m_settings.value(fullKey);
  // A value another program stored as something other than text (a list, a
  // number) is not one of ours; it reads as absent, like any unreadable key.
  if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

void QtSettingsStore::Write(std::string_view key, std::string_view value) {
  const QString path = m_settings.fileName();
  QDir().mkpath(QFileInfo(path).absolutePath());
  m_settings.setValue(m_section + QLatin1Char('/') + ToQString(key), ToQString(value));
  m_settings.sync();
  if (m_settings.status() != QSettings::NoError) {
    throw Failure(m_settings.status() == QSettings::AccessError ? kErrPermissionDenied : kErrOther,
                  Describe(m_settings.status(), path));
  }
}

}  // namespace tessaline::platform::qt
