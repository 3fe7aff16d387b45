#include "storage/entry_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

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

// Bit i set when byte i of the 64 bytes at `bytes` is 0x00.
std::uint64_t zero_mask_of_64(const char* bytes) {
    std::uint64_t mask = 0;
    for (int i = 0; i < 8; ++i) mask |= zero_mask_of_8(bytes + 8 * i) << (8 * i);
    return mask;
}

// Bit i set when bits 0 to i of `mask` hold an odd number of ones.
std::uint64_t prefix_parity(std::uint64_t mask) {
    for (int shift = 1; shift < 64; shift *= 2) mask ^= mask << shift;
    return mask;
}

}  // namespace

void EntryIndex::add(std::uint64_t start) {
    while (start >> 32 > high_steps_.size()) high_steps_.push_back(low_.size());
    low_.push_back(static_cast<std::uint32_t>(start));
}

void EntryIndex::build(platform::File& file) {
    low_.clear();
    high_steps_.clear();
    const std::uint64_t size = fsize(file);
    std::vector<char> block(block_size);
    bool odd = false;  // an odd number of 0x00 bytes lies in front
    // An entry begins behind every 0x00 that makes the count even, unless the file ends there.
    // 64 bytes at a time: the 0x00 bytes that make the count even are those whose count of
    // 0x00 bytes from the block's start, with the count in front, is even.
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t got = file.read_at(offset, block.data(), block.size());
        if (got == 0) break;
        std::size_t i = 0;
        const auto take = [&](std::uint64_t zeros, std::size_t at) {
            const std::uint64_t parity = prefix_parity(zeros);
            for (std::uint64_t even = zeros & (odd ? parity : ~parity); even != 0; even &= even - 1) {
                const std::uint64_t start = offset + at + static_cast<std::uint64_t>(std::countr_zero(even)) + 1;
                if (start < size) add(start);
            }
            odd ^= (std::popcount(zeros) & 1) != 0;
        };
        for (; i + 64 <= got; i += 64) take(zero_mask_of_64(block.data() + i), i);
        for (; i < got; i += 64) {
            std::uint64_t zeros = 0;
            for (std::size_t k = i; k < got && k < i + 64; ++k) {
                if (block[k] == '\0') zeros |= std::uint64_t{1} << (k - i);
            }
            take(zeros, i);
        }
        offset += got;
    }
}

std::uint64_t EntryIndex::start(std::uint64_t index) const {
    const auto high = static_cast<std::uint64_t>(
        std::upper_bound(high_steps_.begin(), high_steps_.end(), index) - high_steps_.begin());
    return high << 32 | low_[static_cast<std::size_t>(index)];
}
