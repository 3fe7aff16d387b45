// Finding the 0x00 bytes of a block 64 bytes at a time, for the readers that walk or index
// whole dictionaries: a dictionary's 0x00 bytes are its texts' terminators.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit i set when byte i of the 8 bytes at `bytes` is 0x00.
inline std::uint64_t zero_mask_of_8(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The top bit of every 0x00 byte, exactly: no carry runs from one byte into the next.
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
    const std::uint64_t zero_bytes = ~(((word & low_bits) + low_bits) | word | low_bits);
    // The multiplication gathers the top bit of byte i into bit 56 + i.
    return ((zero_bytes >> 7) * 0x0102040810204080ull) >> 56;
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
