#pragma once

#include <string>
#include <string_view>

namespace tessaline::app {

inline constexpr std::string_view kProductName = "Tessaline Works";

// The program-wide title that plain messages and prompts carry: the product
// name cut at its last space, and again while it is longer than 40
// characters. The first cut always happens, so "Tessaline Works" gives
// "Tessaline".
std::string SetApplicationTitle(std::string_view productName);

}  // namespace tessaline::app
