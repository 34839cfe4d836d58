#pragma once

#include <string>
#include <string_view>

#include "platform/settings_store.h"

namespace tessaline::filelist {

inline constexpr std::string_view kNewExtensionKey = "New Extension";

// Every change of the new-extension box is stored at once, exactly as typed.
void StoreNewExtension(platform::SettingsStore& settings, const std::string& text);

}  // namespace tessaline::filelist
