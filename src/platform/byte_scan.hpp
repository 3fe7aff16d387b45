// Looking at eight bytes at once, for the scans over long texts and files.
#pragma once

#include <cstdint>

namespace platform {

// True when one of the eight bytes of `word` is below `limit` (at most 128). With limit 1:
// when one of them is 0x00.
constexpr bool has_byte_below(std::uint64_t word, unsigned char limit) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    return ((word - ones * limit) & ~word & ones * 0x80) != 0;
}

// True when one of the eight bytes of `word` is `byte`.
constexpr bool has_byte(std::uint64_t word, unsigned char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    return has_byte_below(word ^ ones * byte, 1);
}

}  // namespace platform
