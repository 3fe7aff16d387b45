// For the file code of each system: whether a test lets a write step go ahead (see
// set_write_fault_hook).
#pragma once

#include <string_view>

#include "platform/files.hpp"

namespace platform {

// False when a test wants this step of a write to `path` to fail.
bool step_allowed(WriteStep step, std::string_view path);

}  // namespace platform
