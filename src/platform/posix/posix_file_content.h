#pragma once

#include "platform/file_content.h"

namespace tessaline::platform::posix {

// The start of files on the disk.
class PosixFileContent : public FileContent {
 public:
  FileStart ReadStart(const std::string& path, char* buffer, std::size_t size) override;
};

}  // namespace tessaline::platform::posix
