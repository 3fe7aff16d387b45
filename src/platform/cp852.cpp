#include "platform/cp852.hpp"

namespace platform {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string cp852_from_utf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const int byte = cp852_from_unicode(next_utf8(utf8, at));
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

std::string utf8_from_cp852(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size() * 2);
    for (const char byte : cp852) append_utf8(out, cp852_glyphs[static_cast<unsigned char>(byte)]);
    return out;
}

}  // namespace platform
