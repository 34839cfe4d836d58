#pragma once

#include "platform/services.h"

namespace tessaline::rename {

// "Start Renaming": gives every listed file the new extension.
class RenameRun {
 public:
  explicit RenameRun(const platform::Services& services) : m_services(services) {}

  void Start();

 private:
  const platform::Services& m_services;
};

}  // namespace tessaline::rename
