/*
 * Converts code page 852 paths and UTF-8 text to UTF-16 one character at a time through a shared
 * helper, and turns UTF-16 back into UTF-8.
 */
#include "platform/windows/wide_text.hpp"

#include "platform/cp852.hpp"

namespace platform {
namespace {

void append_utf16(std::wstring& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<wchar_t>(c);
    } else {
        // Above 0xFFFF a surrogate pair is needed: U+1F600 leaves 0xF600, whose upper bits give
        // 0xD83D and low ten bits 0xDE00.
        c -= 0x10000;
        out += static_cast<wchar_t>(0xD800 + (c >> 10));
        out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
    }
}

}  // namespace

std::wstring wide_path(std::string_view path) {
    std::wstring wide;
    wide.reserve(path.size());
    for (const char byte : path) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '/') {
            wide += L'\\';
        } else {
            append_utf16(wide, code < 0x80 ? char32_t{code} : cp852_glyphs[code]);
        }
    }
    return wide;
}

std::wstring wide_from_utf8(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    // The loop has no step of its own: next_utf8 must move `at` forward.
    for (std::size_t at = 0; at < utf8.size();) append_utf16(wide, next_utf8(utf8, at));
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    std::string utf8;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = static_cast<char32_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            // The extra ++i consumes the pair's second unit, so it is not converted again.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
        }
        append_utf8(utf8, c);
    }
    return utf8;
}

}  // namespace platform
