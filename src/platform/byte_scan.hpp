// Looking at eight bytes at once, for the scans over long texts and files.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// The eight bytes at `bytes` as a word whose lowest byte is the first, on every system.
inline std::uint64_t load_word(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    return word;
}

// The top bit of every byte of `word` below `limit` (at most 128), exactly: unlike in
// has_byte_below, no carry runs from one byte into the next.
constexpr std::uint64_t bytes_below(std::uint64_t word, unsigned char limit) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    return ~(((word & ones * 0x7F) + ones * (0x80 - limit)) | word) & ones * 0x80;
}

// The top bit of every byte of `word` that is `byte`, exactly.
constexpr std::uint64_t bytes_equal(std::uint64_t word, unsigned char byte) {
    return bytes_below(word ^ 0x0101010101010101ull * byte, 1);
}

// Bit i set when the top bit of byte i of `top_bits` (counted from the lowest byte) is.
constexpr std::uint64_t byte_bits(std::uint64_t top_bits) {
    // The multiplication gathers the top bit of byte i into bit 56 + i.
    return ((top_bits >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace platform
