#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/failure.h"
#include "platform/settings_store.h"

namespace tessaline::fakes {

// Settings in memory, with every write recorded and failures on demand.
class FakeSettingsStore : public platform::SettingsStore {
 public:
  std::map<std::string, std::string, std::less<>> values;
  std::vector<std::pair<std::string, std::string>> writes;
  std::optional<platform::Failure> readFailure;
  std::optional<platform::Failure> writeFailure;

  std::optional<std::string> Read(std::string_view key) override {
    if (readFailure) throw *readFailure;
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }

  void Write(std::string_view key, std::string_view value) override {
    if (writeFailure) throw *writeFailure;
    values[std::string(key)] = std::string(value);
    writes.emplace_back(std::string(key), std::string(value));
  }
};

}  // namespace tessaline::fakes
