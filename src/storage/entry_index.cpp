#include "storage/entry_index.hpp"

#include <algorithm>
#include <bit>

#include "storage/dictionary_file.hpp"
#include "storage/zero_mask.hpp"

namespace {

constexpr std::size_t block_size = 256 * 1024;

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
