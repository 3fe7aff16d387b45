// Finding the 0x00 bytes of a block 64 bytes at a time, for the readers that walk or index
// whole dictionaries: a dictionary's 0x00 bytes are its texts' terminators.
#pragma once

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

// The 0x00 bytes, for platform::count_marked.
struct ZeroBytes {
#if defined(__SSE2__)
    static __m128i of_16(__m128i bytes) {
        return _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
    }
#endif
    static bool of(unsigned char byte) {
        return byte == 0;
    }
};

// How many of the `size` bytes at `bytes` are 0x00.
inline std::uint64_t count_zeros(const char* bytes, std::size_t size) {
    return platform::count_marked<ZeroBytes>(bytes, size);
}
