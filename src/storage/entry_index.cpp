#include "storage/entry_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "storage/dictionary_file.hpp"
#include "storage/zero_mask.hpp"

namespace {

constexpr std::size_t block_size = 64 * 1024;
// Bytes whose 0x00 bytes are counted in one go: far fewer lie in them than between two kept
// starts, so most spans only add to the count.
constexpr std::size_t span_size = 256;

// How many bits of `mask` are set, in a few word operations (without a bit-count
// instruction std::popcount is a function call).
std::uint64_t bit_count(std::uint64_t mask) {
    mask -= (mask >> 1) & 0x5555555555555555ull;
    mask = (mask & 0x3333333333333333ull) + ((mask >> 2) & 0x3333333333333333ull);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (mask * 0x0101010101010101ull) >> 56;
}

}  // namespace

namespace entry_index_detail {

NthZero find_nth_zero(const char* bytes, std::size_t size, std::uint64_t nth) {
    for (std::size_t chunk = 0; chunk < size; chunk += 64) {
        std::uint64_t zeros;
        if (size - chunk >= 64) {
            zeros = zero_mask_of_64(bytes + chunk);
        } else {
            // The last bytes, made up to 64 with bytes that are no 0x00.
            char tail[64];
            std::memset(tail, 1, sizeof tail);
            std::memcpy(tail, bytes + chunk, size - chunk);
            zeros = zero_mask_of_64(tail);
        }
        const std::uint64_t found = bit_count(zeros);
        if (found >= nth) {
            for (std::uint64_t skipped = 1; skipped < nth; ++skipped) zeros &= zeros - 1;
            return {chunk + static_cast<std::size_t>(std::countr_zero(zeros)), 0};
        }
        nth -= found;
    }
    return {size, nth};
}

}  // namespace entry_index_detail

void EntryIndex::clear() {
    kept_.clear();
    zeros_ = 0;
    scanned_end_ = 0;
    ends_with_zero_ = false;
    count_ = 0;
}

void EntryIndex::keep_starts(std::uint64_t offset, const char* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const std::uint64_t wanted = next_kept_zero() - zeros_;
        const auto found = entry_index_detail::find_nth_zero(bytes + at, size - at, wanted);
        if (found.short_by != 0) {
            zeros_ += wanted - found.short_by;
            return;
        }
        zeros_ += wanted;
        kept_.push_back(offset + at + found.place + 1);
        at += found.place + 1;
    }
}

void EntryIndex::scan(std::uint64_t offset, const char* bytes, std::size_t count) {
    if (count == 0) return;
    std::size_t at = 0;
    for (; count - at >= span_size; at += span_size) {
        const std::uint64_t zeros = count_zeros(bytes + at, span_size);
        if (zeros_ + zeros >= next_kept_zero()) {
            keep_starts(offset + at, bytes + at, span_size);
        } else {
            zeros_ += zeros;
        }
    }
    keep_starts(offset + at, bytes + at, count - at);
    scanned_end_ = offset + count;
    ends_with_zero_ = bytes[count - 1] == '\0';
}

void EntryIndex::finish(std::uint64_t end) {
    // An entry begins behind every 0x00 that makes the count even, unless the file ends there.
    count_ = zeros_ / 2;
    if (count_ > 0 && zeros_ % 2 == 0 && ends_with_zero_ && scanned_end_ == end) --count_;
    kept_.resize(static_cast<std::size_t>((count_ + kept_every - 1) / kept_every));
}

void EntryIndex::build(platform::File& file) {
    clear();
    const std::uint64_t size = fsize(file);
    // A block the kernel copies into and the scan reads while it stays in the cache.
    std::vector<char> block(block_size);
    for (std::uint64_t offset = 0; offset < size;) {
        std::size_t got = file.read_at(offset, block.data(), block.size());
        if (got == 0) break;
        // Bytes that the file gained since its size was taken begin no entry.
        got = static_cast<std::size_t>(std::min<std::uint64_t>(got, size - offset));
        scan(offset, block.data(), got);
        offset += got;
    }
    finish(size);
}

std::uint64_t EntryIndex::start(std::uint64_t index, platform::File& file) const {
    return start(index, [&](std::uint64_t offset, char* into, std::size_t size) {
        return file.read_at(offset, into, size);
    });
}
