// The tests' store of files in memory is the program's own.
#pragma once

#include "platform/MemoryFiles.h"

namespace zembro::testing {

using platform::MemoryFiles;

} // namespace zembro::testing
