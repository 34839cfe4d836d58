#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/event_loop.h"

namespace tessaline::scan {

// The order in which a folder's names are taken: by name with letter case
// ignored, as a person reads a folder; names that differ only in case come in
// the order of their bytes, so the order never depends on the listing's.
// Gives positions into `names`. With an event loop, a long sort yields as it
// goes, so that a folder of a million names does not freeze the window.
std::vector<std::size_t> NameOrder(const std::vector<std::string>& names,
                                   platform::EventLoop* eventLoop = nullptr);
// The same order for names kept elsewhere.
std::vector<std::size_t> NameOrder(const std::vector<std::string_view>& names,
                                   platform::EventLoop* eventLoop = nullptr);

// `names` themselves, put in that order.
void SortByName(std::vector<std::string>& names, platform::EventLoop* eventLoop = nullptr);

}  // namespace tessaline::scan
