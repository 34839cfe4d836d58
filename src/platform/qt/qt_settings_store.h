#pragma once

#include <QFileDevice>
#include <QString>
#include <functional>
#include <memory>

#include "platform/settings_store.h"

namespace tessaline::platform::qt {

// The settings store as an INI file in QSettings' own format. Each value
// lives under one section; the file is written through at every change, so
// nothing waits for a save.
//
// Writes do not go through QSettings on the file itself: QSettings waits for
// its lock without end, says nothing of why a write failed, and keeps a failed
// change pending in a cache that every later QSettings on the same file
// shares. Instead a write takes the same lock file with a time limit, lets
// QSettings produce the new content on a private copy, and replaces the file
// atomically. Reads take no lock and write nothing: each replacement is
// atomic, so a reader sees the old file or the new one, never half of one.
class QtSettingsStore : public SettingsStore {
 public:
  // Opens nothing yet: returns the device that takes the new content of the
  // settings file and replaces it when committed (a QSaveFile), or any other
  // device that stands in for it.
  using ReplacementFactory = std::function<std::unique_ptr<QFileDevice>(const QString& filePath)>;

  // How long a write waits for the lock before it gives up.
  static constexpr int kLockWaitMilliseconds = 1000;

  QtSettingsStore(const QString& filePath, const QString& section,
                  ReplacementFactory replacement = {});

  // The file the program uses for the signed-in user: Quenlark.ini in the
  // user's configuration folder (XDG_CONFIG_HOME honoured).
  static QString DefaultFilePath();

  std::optional<std::string> Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view value) override;

 private:
  QByteArray CurrentContent() const;
  QByteArray ContentWith(const QByteArray& current, const QString& fullKey,
                         const QString& value) const;
  void Replace(const QByteArray& content, const QByteArray& previous) const;

  QString m_filePath;
  QString m_section;
  ReplacementFactory m_replacement;
};

}  // namespace tessaline::platform::qt
