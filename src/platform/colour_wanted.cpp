/*
 * Decides from the environment whether output may be coloured.
 */
#include <cstdlib>

#include "platform/standard_output.hpp"

namespace platform {

bool colour_wanted() {
    const char* no_colour = std::getenv("NO_COLOR");
    // Set but empty, NO_COLOR counts as unset.
    return no_colour == nullptr || *no_colour == '\0';
}

}  // namespace platform
