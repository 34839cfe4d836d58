#pragma once

#include "platform/failure.h"

namespace tessaline::platform::posix {

// The Failure for an OS error number: its human-readable description, and
// the run-time error number that the logic tests for where there is one.
Failure FailureFromErrno(int error);

}  // namespace tessaline::platform::posix
