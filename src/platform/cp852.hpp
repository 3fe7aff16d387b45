// Code page 852, the one-byte Polish console code page in which Trelvik keeps all its text.
//
// Source files hold readable UTF-8 literals; the `_cp852` literal turns them into code page
// 852 bytes at compile time, and a character the code page lacks stops the build:
//
//     print("Podaj słowo po angielsku: "_cp852);
//
// At run time the terminal layer turns code page 852 into UTF-8 on the way out and UTF-8
// keys into code page 852 on the way in.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Unicode of every code page 852 byte as the console shows it. Bytes below 32 and 127 show
// as the console's small graphic signs (1 is ☺, 16 is ►, 17 is ◄); the layer acts on the
// controls "\n", "\r", "\b", "\a" and "\t" before it looks here.
inline constexpr std::array<char32_t, 256> cp852_glyphs = {
    // 00-1F: the console's graphic signs for the control bytes.
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20-7F: ASCII, with DEL shown as ⌂.
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80-FF: the letters and signs of the code page.
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x016F, 0x0107, 0x00E7,  // 80
    0x0142, 0x00EB, 0x0150, 0x0151, 0x00EE, 0x0179, 0x00C4, 0x0106,  // 88
    0x00C9, 0x0139, 0x013A, 0x00F4, 0x00F6, 0x013D, 0x013E, 0x015A,  // 90
    0x015B, 0x00D6, 0x00DC, 0x0164, 0x0165, 0x0141, 0x00D7, 0x010D,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x0104, 0x0105, 0x017D, 0x017E,  // A0
    0x0118, 0x0119, 0x00AC, 0x017A, 0x010C, 0x015F, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x011A,  // B0
    0x015E, 0x2563, 0x2551, 0x2557, 0x255D, 0x017B, 0x017C, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x0102, 0x0103,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x0111, 0x0110, 0x010E, 0x00CB, 0x010F, 0x0147, 0x00CD, 0x00CE,  // D0
    0x011B, 0x2518, 0x250C, 0x2588, 0x2584, 0x0162, 0x016E, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x0143, 0x0144, 0x0148, 0x0160, 0x0161,  // E0
    0x0154, 0x00DA, 0x0155, 0x0170, 0x00FD, 0x00DD, 0x0163, 0x00B4,  // E8
    0x00AD, 0x02DD, 0x02DB, 0x02C7, 0x02D8, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x02D9, 0x0171, 0x0158, 0x0159, 0x25A0, 0x00A0,  // F8
};

// The code page 852 byte of a character, or -1 when the code page has no such character.
// Printable ASCII maps to itself, control characters below 32 and DEL map to themselves;
// the graphic signs shown for control bytes are not characters of the code page.
constexpr int cp852_from_unicode(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (cp852_glyphs[static_cast<std::size_t>(byte)] == c) return byte;
    }
    return -1;
}

inline constexpr char32_t invalid_character = 0xFFFD;

// How many continuation bytes follow a UTF-8 lead byte, or -1 for a byte that cannot lead.
constexpr int utf8_continuations(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// The code point of a complete sequence of `length` bytes, or invalid_character for an
// overlong form, a surrogate or a value beyond U+10FFFF.
constexpr char32_t decode_utf8(const unsigned char* bytes, int length) {
    constexpr char32_t lead_mask[] = {0x7F, 0x1F, 0x0F, 0x07};
    constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    char32_t c = bytes[0] & lead_mask[length - 1];
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0u) != 0x80u) return invalid_character;
        c = (c << 6) | (bytes[i] & 0x3Fu);
    }
    if (c < smallest[length - 1] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return invalid_character;
    }
    return c;
}

// Reads one UTF-8 character starting at text[at] and advances `at` past it; a malformed
// sequence gives invalid_character and skips one byte.
constexpr char32_t next_utf8(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const int extra = utf8_continuations(lead);
    if (extra == 0) {
        ++at;
        return lead;
    }
    if (extra < 0 || text.size() - at <= static_cast<std::size_t>(extra)) {
        ++at;
        return invalid_character;
    }
    // A lead byte announces at most three continuation bytes, so the sequence fits `bytes`;
    // the loop says so itself, as the optimiser cannot always see it through the lead table.
    const auto length = static_cast<std::size_t>(extra) + 1;
    std::array<unsigned char, 4> bytes{};
    for (std::size_t i = 0; i < length && i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(text[at + i]);
    }
    const char32_t c = decode_utf8(bytes.data(), extra + 1);
    at += c == invalid_character ? 1 : static_cast<std::size_t>(extra) + 1;
    return c;
}

// Appends the UTF-8 form of one code point.
void append_utf8(std::string& out, char32_t c);

// UTF-8 text to code page 852; characters the code page lacks are dropped.
std::string cp852_from_utf8(std::string_view utf8);

// Code page 852 text to UTF-8, every byte shown as its glyph (control bytes included).
std::string utf8_from_cp852(std::string_view cp852);

// UTF-8 text (a name, a path, a word) to code page 852 when the code page holds it whole: its
// glyphs give the UTF-8 text back. Nothing when it is no valid UTF-8, or holds a character the
// code page lacks or a control character.
std::optional<std::string> cp852_from_utf8_exactly(std::string_view utf8);
// The same into `text`, for a caller that converts many words into one buffer.
bool cp852_from_utf8_exactly(std::string_view utf8, std::string& text);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char text[N]{};
    consteval Utf8Literal(const char (&literal)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = literal[i];
    }
};

template <std::size_t N>
struct Cp852Text {
    char text[N]{};
};

template <Utf8Literal Source>
consteval auto convert_literal() {
    constexpr std::size_t size = sizeof(Source.text);
    Cp852Text<size> result{};
    const std::string_view source(Source.text, size - 1);
    std::size_t at = 0;
    std::size_t out = 0;
    while (at < source.size()) {
        const int byte = cp852_from_unicode(next_utf8(source, at));
        if (byte < 0) throw "this character is not in code page 852";
        result.text[out++] = static_cast<char>(byte);
    }
    return result;
}

template <Utf8Literal Source>
inline constexpr auto converted_literal = convert_literal<Source>();

}  // namespace detail
}  // namespace platform

// "Zażółć"_cp852: the literal's text in code page 852, NUL-terminated, converted when the
// program is compiled.
template <platform::detail::Utf8Literal Source>
consteval const char* operator""_cp852() {
    return platform::detail::converted_literal<Source>.text;
}
