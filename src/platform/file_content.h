#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/failure.h"

namespace tessaline::platform {

// What a look at the start of a file found at a path.
struct FileStart {
  enum class Kind : std::uint8_t {
    File,   // a regular file: `size` bytes of it were read
    Link,   // a symbolic link, which is not followed: nothing read
    Other,  // a folder, a pipe, a device or a socket: nothing read
  };
  Kind kind = Kind::File;
  std::size_t size = 0;
};

// Reads the first bytes of files, for what their content says of them.
// Paths as in FileSystem. Nothing here changes the disk.
class FileContent {
 public:
  virtual ~FileContent() = default;

  // Up to `size` bytes from the start of the regular file at `path` into
  // `buffer`: fewer only at the end of the file. A link is not followed and
  // nothing but a regular file is read, so that a look never waits on a
  // pipe or wakes a device. Fails (Failure) when the path cannot be opened
  // or read: missing, not readable, a read error.
  virtual FileStart ReadStart(const std::string& path, char* buffer, std::size_t size) = 0;
};

}  // namespace tessaline::platform
