#include "platform/qt/qt_settings_store.h"

#include <QDir>
#include <QSettings>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/failure.h"

namespace tessaline::platform::qt {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore(const QString& filePath, const QString& section)
    : m_filePath(filePath), m_section(section) {}

QString QtSettingsStore::DefaultFilePath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Quenlark.ini");
}

// A fresh QSettings for every call: it reads the file as it is now (another
// copy of the program may have written since), and its status speaks of this
// call alone, where a long-lived object would keep reporting its first error
// for ever.
std::optional<std::string> QtSettingsStore::Read(std::string_view key) {
  QSettings settings(m_filePath, QSettings::IniFormat);
  const QString fullKey = m_section + QLatin1Char('/') + ToQString(key);
  const bool present = settings.contains(fullKey);
  if (settings.status() == QSettings::AccessError) {
    throw Failure(kErrPermissionDenied,
                  "Permission denied: the settings file " + m_filePath.toStdString() + " cannot be read");
  }
  if (!present) return std::nullopt;
  const QVariant value = settings.value(fullKey);
  // A value another program stored as something other than text (a list, a
  // number) is not one of ours; it reads as absent, like any unreadable key.
  if (value.typeId() != QMetaType::QString && value.typeId() != QMetaType::QByteArray) {
    return std::nullopt;
  }
  return value.toString().toStdString();
}

void QtSettingsStore::Write(std::string_view key, std::string_view value) {
  QDir().mkpath(QFileInfo(m_filePath).absolutePath());
  QSettings settings(m_filePath, QSettings::IniFormat);
  settings.setValue(m_section + QLatin1Char('/') + ToQString(key), ToQString(value));
  settings.sync();
  // A format error only says the old file had lines that could not be read;
  // the file has just been written afresh in a readable form. Only a file
  // that could not be written is a failure.
  if (settings.status() == QSettings::AccessError) {
    throw Failure(kErrPermissionDenied, "Permission denied: the settings file " +
                                            m_filePath.toStdString() + " cannot be written");
  }
}

}  // namespace tessaline::platform::qt
