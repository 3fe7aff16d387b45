// A kill at one step of a write: what a power cut or SIGKILL at that moment leaves on disk.
#pragma once

#include <functional>
#include <string_view>

#include "platform/files.hpp"

namespace test {

// Runs `work` in a forked child that is killed with SIGKILL when a write reaches `fatal`
// (a write to `path` only, when one is given). True when the child died there.
bool killed_at(platform::WriteStep fatal, const std::function<void()>& work,
               std::string_view path = {});

}  // namespace test
