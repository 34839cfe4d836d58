#pragma once

#include <QFileDevice>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/settings_store.h"

class QLockFile;

namespace tessaline::platform::qt {

// The settings store as an INI file in QSettings' own format. Each value
// lives under one section; the file is written through at every change, so
// nothing waits for a save.
//
// Writes do not go through QSettings: QSettings waits for its lock without
// end, says nothing of why a write failed, keeps a failed change pending in a
// cache that every later QSettings on the same file shares, and writes out
// the whole file from its own parse, which for a file shared with other
// programs takes long enough to be felt at every keystroke. Instead a write
// takes the same lock file, changes only the key's lines of the text (in the
// form QSettings gives them), and replaces the file in one step with a new
// file written beside it; nothing else is needed but the settings folder.
// Reads take no lock and write nothing: each replacement is atomic, so a
// reader sees the old file or the new one, never half of one.
class QtSettingsStore : public SettingsStore {
 public:
  // Opens nothing yet: returns the device that takes the new content of the
  // settings file and replaces it when committed (a QSaveFile), or any other
  // device that stands in for it.
  using ReplacementFactory = std::function<std::unique_ptr<QFileDevice>(const QString& filePath)>;

  // Waits between two tries for the lock (a sleep; tests count them instead).
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // A write that finds the lock busy tries again after each short step, for
  // at most the whole wait: another copy of the program holds the lock only
  // while it writes the file, but that can be one save after another when
  // two windows are typed in at once.
  static constexpr std::chrono::milliseconds kLockStep{2};
  static constexpr std::chrono::milliseconds kLockWait{5000};

  QtSettingsStore(const QString& filePath, const QString& section,
                  ReplacementFactory replacement = {}, Pause pause = {});

  // The file the program uses for the signed-in user: Quenlark.ini in the
  // user's configuration folder (XDG_CONFIG_HOME honoured).
  static QString DefaultFilePath();

  std::optional<std::string> Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view value) override;

 private:
  void TakeLock(QLockFile& lock, const QString& lockPath) const;
  QByteArray CurrentContent() const;
  void Replace(const QByteArray& content, const QByteArray& previous) const;

  QString m_filePath;
  QString m_section;
  ReplacementFactory m_replacement;
  Pause m_pause;
};

}  // namespace tessaline::platform::qt
