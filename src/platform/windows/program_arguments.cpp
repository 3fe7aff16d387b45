/*
 * Takes the command line from Windows itself as UTF-16 and returns its arguments as UTF-8, without
 * the program's name. The parameters passed in are ignored. When there are arguments, the
 * console's output also turns to UTF-8, and the old code page comes back at normal exit.
 */
#include "platform/program_arguments.hpp"

#include <cstdlib>

#include "platform/windows/windows_api.hpp"
// After windows.h.
#include <shellapi.h>

namespace platform {
namespace {

std::string utf8_from_wide(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the closing zero, as the length given is -1: 1 means an empty text, 0 a
    // failure.
    if (size <= 1) return std::string();
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), size, nullptr, nullptr);
    utf8.resize(static_cast<std::size_t>(size) - 1);
    return utf8;
}

UINT saved_output_code_page = 0;

void restore_output_code_page() {
    if (saved_output_code_page != 0) SetConsoleOutputCP(saved_output_code_page);
}

}  // namespace

std::vector<std::string> program_arguments(int, char**) {
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
    LocalFree(wide);
    if (!arguments.empty() && saved_output_code_page == 0) {
        saved_output_code_page = GetConsoleOutputCP();
        if (saved_output_code_page != 0 && SetConsoleOutputCP(CP_UTF8)) {
            std::atexit(restore_output_code_page);
        }
    }
    return arguments;
}

}  // namespace platform
