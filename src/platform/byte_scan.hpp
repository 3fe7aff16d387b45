// Looking at many bytes at once, for the scans over long texts and files.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// How many of the bytes of `text` are not printable ASCII (0x20 to 0x7E).
inline std::size_t count_not_printable(std::string_view text) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    // 64 bytes at a time, counted in a byte of their own for each of 16 places until those may
    // reach 255, then added up.
    const auto not_printable = [&](std::size_t offset) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + offset));
        // One up, signed, printable ASCII is 0x21 to 0x7F and every other byte less.
        return _mm_cmpgt_epi8(_mm_set1_epi8(0x21), _mm_add_epi8(bytes, _mm_set1_epi8(1)));
    };
    while (text.size() - at >= 64) {
        __m128i counts = _mm_setzero_si128();
        const std::size_t end = at + 64 * std::min<std::size_t>((text.size() - at) / 64, 63);
        for (; at < end; at += 64) {
            const __m128i pair = _mm_add_epi8(not_printable(0), not_printable(16));
            counts = _mm_sub_epi8(
                counts, _mm_add_epi8(pair, _mm_add_epi8(not_printable(32), not_printable(48))));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }
#endif
    for (; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        count += byte < 0x20 || byte > 0x7E;
    }
    return count;
}

}  // namespace platform
