#include "platform/posix/base_folders.h"

#include <cstdlib>

namespace tessaline::platform::posix {

namespace {

const char* AbsoluteSetting(const char* variable) {
  const char* value = std::getenv(variable);
  return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

std::string BaseFolder(const char* variable, std::string_view belowHome) {
  if (const char* folder = AbsoluteSetting(variable)) return folder;
  if (const char* home = AbsoluteSetting("HOME")) return home + std::string(belowHome);
  return {};
}

}  // namespace tessaline::platform::posix
