// A fixture for the dependency check: an allowed edge.
#pragma once
#include "filelist/file_list.h"
#include "platform/files.h"
