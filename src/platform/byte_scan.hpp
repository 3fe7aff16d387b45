// Questions asked of long runs of bytes: the one place where bytes are scanned. Each question
// is answered by a plain loop (in namespace `plain`, which the tests hold the others to);
// a faster way stands beside it only where a budget asks for it, with the figure it gained.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// True for printable ASCII, 0x20 to 0x7E: bytes that are their own UTF-8 and take one column.
constexpr bool printable_ascii(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

namespace plain {

inline std::size_t printable_ascii_prefix(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size() && printable_ascii(static_cast<unsigned char>(bytes[at]))) ++at;
    return at;
}

inline std::size_t count_byte(std::string_view bytes, char byte) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), byte));
}

inline std::size_t find_nth(std::string_view bytes, char byte, std::uint64_t& nth) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (bytes[at] == byte && --nth == 0) return at;
    }
    return bytes.size();
}

}  // namespace plain

// How many bytes at the start of `bytes` are printable ASCII.
inline std::size_t printable_ascii_prefix(std::string_view bytes) {
    return plain::printable_ascii_prefix(bytes);
}

// How many of `bytes` are `byte`.
inline std::size_t count_byte(std::string_view bytes, char byte) {
    return plain::count_byte(bytes, byte);
}

// The place of the `nth` (from 1) `byte` in `bytes`. When there are fewer, bytes.size(), with
// `nth` lowered by how many there are.
inline std::size_t find_nth(std::string_view bytes, char byte, std::uint64_t& nth) {
    return plain::find_nth(bytes, byte, nth);
}

}  // namespace platform
