#include "platform/standard_input.hpp"

#include "platform/windows/windows_api.hpp"

namespace platform {

// Read through the handle, so that nothing of the C runtime's text mode (CR LF made LF, a
// stop at CTRL+Z) touches the data.
std::optional<std::string> read_standard_input() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    std::string content;
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(input, chunk, sizeof chunk, &got, nullptr)) {
            if (GetLastError() == ERROR_BROKEN_PIPE) break;  // the writer closed the pipe
            return std::nullopt;
        }
        if (got == 0) break;
        content.append(chunk, got);
    }
    return content;
}

}  // namespace platform
