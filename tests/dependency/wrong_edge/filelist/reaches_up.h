// A fixture for the dependency check: the list may not use the scan.
#pragma once
#include "scan/add_folder.h"
