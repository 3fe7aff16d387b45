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

#if defined(__SSE2__)
// 0xFF in each of the sixteen `bytes` that is not printable ASCII (0x20 to 0x7E), 0x00 in the
// others.
inline __m128i not_printable_16(__m128i bytes) {
    // One up, signed, printable ASCII is 0x21 to 0x7F and every other byte less.
    return _mm_cmpgt_epi8(_mm_set1_epi8(0x21), _mm_add_epi8(bytes, _mm_set1_epi8(1)));
}
#endif

// How many of the `size` bytes at `bytes` `Marks` marks: Marks::of(byte) tells of one byte,
// and where the processor has vector compares Marks::of_16(sixteen bytes) gives 0xFF in each
// marked one. Those are counted 64 bytes at a time, in a byte of their own for each of 16
// places until those might run over, then added up.
template <typename Marks>
std::size_t count_marked(const char* bytes, std::size_t size) {
    std::size_t count = 0;
    std::size_t at = 0;
#if defined(__SSE2__)
    const auto marked = [&](std::size_t offset) {
        return Marks::of_16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + offset)));
    };
    const auto add_up = [&](__m128i counts) {
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    };
    while (size - at >= 64) {
        __m128i counts = _mm_setzero_si128();
        const std::size_t end = at + 64 * std::min<std::size_t>((size - at) / 64, 63);
        for (; at < end; at += 64) {
            const __m128i pair = _mm_add_epi8(marked(0), marked(16));
            counts = _mm_sub_epi8(counts, _mm_add_epi8(pair, _mm_add_epi8(marked(32), marked(48))));
        }
        add_up(counts);
    }
    if (size - at >= 16) {
        __m128i counts = _mm_setzero_si128();
        for (; size - at >= 16; at += 16) counts = _mm_sub_epi8(counts, marked(0));
        add_up(counts);
    }
#endif
    for (; at < size; ++at) count += Marks::of(static_cast<unsigned char>(bytes[at]));
    return count;
}

// The bytes that are not printable ASCII, for count_marked.
struct NotPrintable {
#if defined(__SSE2__)
    static __m128i of_16(__m128i bytes) {
        return not_printable_16(bytes);
    }
#endif
    static bool of(unsigned char byte) {
        return byte < 0x20 || byte > 0x7E;
    }
};

// How many of the bytes of `text` are not printable ASCII (0x20 to 0x7E).
inline std::size_t count_not_printable(std::string_view text) {
    return count_marked<NotPrintable>(text.data(), text.size());
}

}  // namespace platform
