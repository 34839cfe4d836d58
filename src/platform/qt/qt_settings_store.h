#pragma once

#include <QString>

#include "platform/settings_store.h"

namespace tessaline::platform::qt {

// The settings store as an INI file. Each value lives under one section; the
// file is written through at every change, so nothing waits for a save.
class QtSettingsStore : public SettingsStore {
 public:
  QtSettingsStore(const QString& filePath, const QString& section);

  // The file the program uses for the signed-in user: Quenlark.ini in the
  // user's configuration folder (XDG_CONFIG_HOME honoured).
  static QString DefaultFilePath();

  std::optional<std::string> Read(std::string_view key) override;
  void Write(std::string_view key, std::string_view value) override;

 private:
  QString m_filePath;
  QString m_section;
};

}  // namespace tessaline::platform::qt
