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

// The byte of the word, in memory order, that the lowest set bit in memory order marks.
std::size_t first_marked_byte(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    } else {
        return static_cast<std::size_t>(std::countl_zero(marks)) / 8;
    }
}

std::uint64_t without_first_mark(std::uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
        return marks & (marks - 1);
    } else {
        return marks & ~(std::uint64_t{1} << (63 - std::countl_zero(marks)));
    }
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
    bool odd = false;  // an odd number of 0x00 bytes lies behind
    // An entry begins behind every 0x00 that makes the count even, unless the file ends there.
    const auto zero_at = [&](std::uint64_t offset) {
        odd = !odd;
        if (!odd && offset + 1 < size) add(offset + 1);
    };
    for (std::uint64_t offset = 0; offset < size;) {
        const std::size_t got = file.read_at(offset, block.data(), block.size());
        if (got == 0) break;
        std::size_t i = 0;
        for (; i + 8 <= got; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, block.data() + i, sizeof word);
            for (std::uint64_t marks = zero_bytes(word); marks != 0;
                 marks = without_first_mark(marks)) {
                zero_at(offset + i + first_marked_byte(marks));
            }
        }
        for (; i < got; ++i) {
            if (block[i] == '\0') zero_at(offset + i);
        }
        offset += got;
    }
}

std::uint64_t EntryIndex::start(std::uint64_t index) const {
    const auto high = static_cast<std::uint64_t>(
        std::upper_bound(high_steps_.begin(), high_steps_.end(), index) - high_steps_.begin());
    return high << 32 | low_[static_cast<std::size_t>(index)];
}
