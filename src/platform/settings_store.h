#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tessaline::platform {

// The per-user store of named text values. Every value of the program lives
// under one application name and one section; only the key varies.
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;

  // The stored value, or nothing when no value is stored under the key (an
  // empty value is a value). Throws Failure when the store cannot be read.
  virtual std::optional<std::string> Read(std::string_view key) = 0;

  // Stores the value; it is durable when the call returns. Throws Failure
  // when the store cannot be written.
  virtual void Write(std::string_view key, std::string_view value) = 0;
};

inline std::string ReadSetting(SettingsStore& store, std::string_view key,
                               std::string_view fallback = {}) {
  std::optional<std::string> value = store.Read(key);
  return value ? *value : std::string(fallback);
}

inline void WriteSetting(SettingsStore& store, std::string_view key, std::string_view value) {
  store.Write(key, value);
}

}  // namespace tessaline::platform
