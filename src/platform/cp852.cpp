/*
 * Converts text between UTF-8 and code page 852 at run time through the cp852_glyphs table; the
 * exact conversion goes there and back and compares, so any loss shows as a difference.
 */
#include "platform/cp852.hpp"

#include "platform/byte_scan.hpp"

namespace platform {

// U+0142 takes the two-byte branch: 0xC0 | 5, then 0x80 | 2, giving C5 82.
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
        // Malformed input arrives as U+FFFD, which the table lacks, so it is dropped too.
        if (byte >= 0) out += static_cast<char>(byte);
    }
    return out;
}

bool cp852_from_utf8_exactly(std::string_view utf8, std::string& text) {
    // Printable ASCII, which most words are, is the same in both.
    if (printable_ascii_prefix(utf8) == utf8.size()) {
        text.assign(utf8);
        return true;
    }
    text = cp852_from_utf8(utf8);
    // A control byte such as 7 comes back as its glyph •, so it fails here; `text` then still
    // holds the lossy conversion.
    return utf8_from_cp852(text) == utf8;
}

std::optional<std::string> cp852_from_utf8_exactly(std::string_view utf8) {
    std::string text;
    if (!cp852_from_utf8_exactly(utf8, text)) return std::nullopt;
    return text;
}

std::string utf8_from_cp852(std::string_view cp852) {
    std::string out;
    out.reserve(cp852.size() * 2);
    // Without the cast, bytes from 0x80 up would index negatively where char is signed.
    for (const char byte : cp852) append_utf8(out, cp852_glyphs[static_cast<unsigned char>(byte)]);
    return out;
}

}  // namespace platform
