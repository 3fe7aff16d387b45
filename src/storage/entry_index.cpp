#include "storage/entry_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "storage/dictionary_file.hpp"

namespace {

constexpr std::size_t block_size = 256 * 1024;

// One bit (the top bit of its byte) set for every 0x00 byte of the word.
std::uint64_t zero_bytes(std::uint64_t word) {
    constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7Full;
    return ~(((word & low_bits) + low_bits) | word | low_bits);
}

// Bit i set when byte i of the 8 bytes at `bytes` is 0x00.
std::uint64_t zero_mask_of_8(const char* bytes) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    // The multiplication gathers the top bit of byte i into bit 56 + i.
    return ((zero_bytes(word) >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace

namespace entry_index_detail {

std::uint64_t zero_mask_of_64_portable(const char* bytes) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= zero_mask_of_8(bytes + 8 * i) << (8 * i);
    return mask;
}

std::uint64_t zero_mask_of_64(const char* bytes) {
#if defined(__SSE2__)
    // Sixteen bytes to a compare where the processor has it.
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

}  // namespace entry_index_detail

namespace {

using entry_index_detail::zero_mask_of_64;

// Bit i set when bits 0 to i of `mask` hold an odd number of ones.
std::uint64_t prefix_parity(std::uint64_t mask) {
    for (int shift = 1; shift < 64; shift *= 2) mask ^= mask << shift;
    return mask;
}

}  // namespace

void EntryIndex::add(std::uint64_t start) {
    while (start >> 32 > high_steps_.size()) [[unlikely]] high_steps_.push_back(low_.size());
    low_.push_back(static_cast<std::uint32_t>(start));
}

void EntryIndex::build(platform::File& file) {
    low_.clear();
    high_steps_.clear();
    const std::uint64_t size = fsize(file);
    std::vector<char> block(block_size + 64);
    // An entry begins behind every 0x00 that makes the count even, unless the file ends there.
    // 64 bytes at a time: a 0x00 makes the count even when the 0x00 bytes in front of the
    // 64 and those of the 64 up to it, itself included, are even in number together.
    std::uint64_t odd = 0;  // all ones while an odd number of 0x00 bytes lies in front
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t got = file.read_at(offset, block.data(), block_size);
        if (got == 0) break;
        // The last 64 bytes may run past what was read: those bytes count as no 0x00.
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(got),
                  block.begin() + static_cast<std::ptrdiff_t>(got + 64), '\x01');
        for (std::size_t i = 0; i < got; i += 64) {
            const std::uint64_t zeros = zero_mask_of_64(block.data() + i);
            if (zeros == 0) continue;
            const std::uint64_t parity = prefix_parity(zeros) ^ odd;
            for (std::uint64_t even = zeros & ~parity; even != 0; even &= even - 1) {
                const std::uint64_t start =
                    offset + i + static_cast<std::uint64_t>(std::countr_zero(even)) + 1;
                if (start < size) add(start);
            }
            if (std::popcount(zeros) & 1) odd = ~odd;
        }
        offset += got;
    }
}

std::uint64_t EntryIndex::start(std::uint64_t index) const {
    const auto high = static_cast<std::uint64_t>(
        std::upper_bound(high_steps_.begin(), high_steps_.end(), index) - high_steps_.begin());
    return high << 32 | low_[static_cast<std::size_t>(index)];
}
