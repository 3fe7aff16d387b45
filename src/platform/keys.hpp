// The key codes the screens read, one byte per key read, on every system.
//
//   - printable characters as their code page 852 byte; ENTER 13, BACKSPACE 8, ESC 27,
//     TAB 9, CTRL+S 19 and the other control keys as their control byte;
//   - function and cursor keys as two bytes, a prefix (0 or 224) and a second byte.
//
// This is the one table of the two-byte keys: the terminal's key decoder, the Windows
// console's key mapping and the line editor all take their codes from here.
#pragma once

#include <algorithm>
#include <iterator>

namespace platform {
namespace key {

inline constexpr unsigned char escape = 27;
inline constexpr unsigned char enter = 13;
inline constexpr unsigned char backspace = 8;
inline constexpr unsigned char tab = 9;
inline constexpr unsigned char ctrl_s = 19;
inline constexpr unsigned char function_prefix = 0;
inline constexpr unsigned char cursor_prefix = 224;

// A function or cursor key: its prefix byte, then its second byte.
struct Extended {
    unsigned char prefix;
    unsigned char code;
};

// F1 to F10.
constexpr Extended function(int n) {
    return {function_prefix, static_cast<unsigned char>(58 + n)};
}
inline constexpr Extended f11{cursor_prefix, 133};
inline constexpr Extended f12{cursor_prefix, 134};
inline constexpr Extended up{cursor_prefix, 72};
inline constexpr Extended down{cursor_prefix, 80};
inline constexpr Extended left{cursor_prefix, 75};
inline constexpr Extended right{cursor_prefix, 77};
inline constexpr Extended home{cursor_prefix, 71};
inline constexpr Extended end{cursor_prefix, 79};
inline constexpr Extended insert{cursor_prefix, 82};
inline constexpr Extended delete_key{cursor_prefix, 83};
inline constexpr Extended page_up{cursor_prefix, 73};
inline constexpr Extended page_down{cursor_prefix, 81};

// Every function and cursor key the program knows.
inline constexpr Extended extended_keys[] = {
    function(1), function(2), function(3), function(4),  function(5), function(6),
    function(7), function(8), function(9), function(10), f11,         f12,
    up,          down,        left,        right,        home,        end,
    insert,      delete_key,  page_up,     page_down,
};

// Two more second bytes that the line editor drops after a prefix, though no key above
// sends them.
inline constexpr unsigned char other_second_bytes[] = {122, 123};

// True for a byte that completes a two-byte key after a prefix.
constexpr bool is_second_byte(unsigned char byte) {
    return std::any_of(std::begin(extended_keys), std::end(extended_keys),
                       [byte](const Extended& k) { return k.code == byte; }) ||
           std::find(std::begin(other_second_bytes), std::end(other_second_bytes), byte) !=
               std::end(other_second_bytes);
}

}  // namespace key
}  // namespace platform
