#include "app/application_title.h"

namespace tessaline::app {

namespace {
constexpr std::size_t kMaxTitleLength = 40;
}

std::string SetApplicationTitle(std::string_view productName) {
  std::string title(productName);
  do {
    const std::string::size_type space = title.rfind(' ');
    // Without a space there is nothing left to cut; the title stays as it is
    // rather than vanishing.
    if (space == std::string::npos) break;
    title.erase(space);
  } while (title.size() > kMaxTitleLength);
  return title;
}

}  // namespace tessaline::app
