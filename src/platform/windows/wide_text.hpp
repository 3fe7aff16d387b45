// Text for the wide Windows API.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// A code page 852 path as UTF-16, with '\\' for every folder separator.
std::wstring wide_path(std::string_view path);

// UTF-8 text as UTF-16.
std::wstring wide_from_utf8(std::string_view utf8);

// UTF-16 text as UTF-8.
std::string utf8_from_wide(std::wstring_view wide);

}  // namespace platform
