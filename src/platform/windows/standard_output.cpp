#include "platform/standard_output.hpp"

#include "platform/windows/windows_api.hpp"

namespace platform {

bool colour_on_standard_output() {
    if (!colour_wanted()) return false;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
    // Only a console that takes escape sequences already: a report never changes its modes.
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace platform
