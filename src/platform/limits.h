#pragma once

#include <cstddef>

namespace tessaline::platform {

// The longest path, and the longest single name, that the folder walk hands
// on. Linux allows 4096 bytes (PATH_MAX) for a path; a name is far shorter in
// practice, and using the same figure for both keeps the walk's two length
// checks meaningful without inventing a second limit.
inline constexpr std::size_t kMaxPathLength = 4096;

}  // namespace tessaline::platform
