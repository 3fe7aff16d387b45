// Questions asked of long runs of bytes: the one place where bytes are scanned. Each question
// is answered by a plain loop (in namespace `plain`, which the tests hold the others to);
// a faster way stands beside it only where a budget asks for it, with the figure it gained.
// Finding one byte value is left to std::string_view::find, whose memchr is fast already.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
namespace sse2 {

inline __m128i load_16(const char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The listing renders every row through this: at 1,000,000 entries it took 9 to 15 times
// `cat FILE` with the plain loop (budget: 8 times), 5.7 to 7.2 times with this.
inline std::size_t printable_ascii_prefix(std::string_view bytes) {
    std::size_t at = 0;
    for (; bytes.size() - at >= 16; at += 16) {
        // One up, as signed bytes, printable ASCII is 0x21 to 0x7F and every other byte less.
        const __m128i up = _mm_add_epi8(load_16(bytes.data() + at), _mm_set1_epi8(1));
        const auto others =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(0x21), up)));
        if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
    }
    return at + plain::printable_ascii_prefix(bytes.substr(at));
}

// The quiz's first random question counts every 0x00 of the dictionary through this (and
// find_nth): at 1,000,000 entries it took 4.9 to 5.9 times `cat FILE` with the plain loops
// (budget: 2 times), 0.6 to 1.1 times with this.
inline std::size_t count_byte(std::string_view bytes, char byte) {
    const __m128i wanted = _mm_set1_epi8(byte);
    std::size_t count = 0;
    std::size_t at = 0;
    while (bytes.size() - at >= 16) {
        // Each of the 16 places counts in a byte of its own, 255 times at most, as 0 - 0xFF.
        const std::size_t end = at + 16 * std::min<std::size_t>((bytes.size() - at) / 16, 255);
        __m128i counts = _mm_setzero_si128();
        for (; at < end; at += 16) {
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(load_16(bytes.data() + at), wanted));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }
    return count + plain::count_byte(bytes.substr(at), byte);
}

}  // namespace sse2
#endif

// How many bytes at the start of `bytes` are printable ASCII.
inline std::size_t printable_ascii_prefix(std::string_view bytes) {
#if defined(__SSE2__)
    return sse2::printable_ascii_prefix(bytes);
#else
    return plain::printable_ascii_prefix(bytes);
#endif
}

// How many of `bytes` are `byte`.
inline std::size_t count_byte(std::string_view bytes, char byte) {
#if defined(__SSE2__)
    return sse2::count_byte(bytes, byte);
#else
    return plain::count_byte(bytes, byte);
#endif
}

// The place of the `nth` (from 1) `byte` in `bytes`. When there are fewer, bytes.size(), with
// `nth` lowered by how many there are. Spans of 64 bytes with too few are counted whole
// (through count_byte) and passed over: the quiz's index looks for every 128th 0x00.
inline std::size_t find_nth(std::string_view bytes, char byte, std::uint64_t& nth) {
    constexpr std::size_t span = 64;
    std::size_t at = 0;
    for (; bytes.size() - at >= span; at += span) {
        const std::size_t found = count_byte(bytes.substr(at, span), byte);
        if (found >= nth) break;
        nth -= found;
    }
    return at + plain::find_nth(bytes.substr(at), byte, nth);
}

}  // namespace platform
