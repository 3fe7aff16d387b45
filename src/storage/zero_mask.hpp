// Finding the 0x00 bytes of a block 64 bytes at a time, for the readers that walk or index
// whole dictionaries: a dictionary's 0x00 bytes are its texts' terminators.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/byte_scan.hpp"

// Bit i set when byte i of the 8 bytes at `bytes` is 0x00.
inline std::uint64_t zero_mask_of_8(const char* bytes) {
    return platform::byte_bits(platform::bytes_equal(platform::load_word(bytes), 0));
}

// Bit i set when byte i of the 64 bytes at `bytes` is 0x00: in plain words everywhere, and
// with the processor's vector compare where it has one (both are tested).
inline std::uint64_t zero_mask_of_64_portable(const char* bytes) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= zero_mask_of_8(bytes + 8 * i) << (8 * i);
    return mask;
}

inline std::uint64_t zero_mask_of_64(const char* bytes) {
#if defined(__SSE2__)
    // Sixteen bytes to a compare.
    const __m128i zero = _mm_setzero_si128();
    std::uint64_t mask = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        const auto bits =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, zero)));
        mask |= std::uint64_t{bits} << (16 * i);
    }
    return mask;
#else
    return zero_mask_of_64_portable(bytes);
#endif
}

// How many of the `size` bytes at `bytes` (a multiple of 16) are 0x00.
inline std::uint64_t count_zeros(const char* bytes, std::size_t size) {
    std::uint64_t count = 0;
#if defined(__SSE2__)
    // Counted in a byte of their own for each of 16 places, up to 255, then added up.
    const __m128i zero = _mm_setzero_si128();
    for (std::size_t at = 0; at < size;) {
        __m128i counts = zero;
        const std::size_t end = at + std::min<std::size_t>(size - at, 16 * 255);
        for (; at < end; at += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(chunk, zero));
        }
        const __m128i sums = _mm_sad_epu8(counts, zero);
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
    }
#else
    for (std::size_t at = 0; at < size; ++at) count += bytes[at] == '\0';
#endif
    return count;
}
