/*
 * Wants colour only when standard output is a terminal and colour_wanted() agrees.
 */
#include "platform/standard_output.hpp"

#include <unistd.h>

namespace platform {

bool colour_on_standard_output() {
    return isatty(STDOUT_FILENO) == 1 && colour_wanted();
}

}  // namespace platform
