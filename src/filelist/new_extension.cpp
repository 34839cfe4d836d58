#include "filelist/new_extension.h"

namespace tessaline::filelist {

void StoreNewExtension(platform::SettingsStore& settings, const std::string& text) {
  platform::WriteSetting(settings, kNewExtensionKey, text);
}

}  // namespace tessaline::filelist
