// The program's standard input read as data, for a companion command given "-" as its file.
#pragma once

#include <optional>
#include <string>

namespace platform {

// Everything on standard input up to its end, byte for byte; nothing when reading failed.
std::optional<std::string> read_standard_input();

}  // namespace platform
