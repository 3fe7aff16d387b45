#include "platform/standard_output.hpp"

#include <unistd.h>

#include <cstdlib>

namespace platform {

bool colour_on_standard_output() {
    const char* no_colour = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) == 1 && (no_colour == nullptr || *no_colour == '\0');
}

}  // namespace platform
