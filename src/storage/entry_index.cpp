/*
 * Builds the sparse index in one pass: clear() resets the counters, scan() takes each block in
 * file order, and finish() settles how many entries there are. The count of 0x00 bytes carries
 * over between blocks, so a record may lie across two of them.
 */
#include "storage/entry_index.hpp"

#include <algorithm>

#include "storage/dictionary_file.hpp"

namespace {

constexpr std::size_t block_size = 64 * 1024;

}  // namespace

void EntryIndex::clear() {
    kept_.clear();
    zeros_ = 0;
    scanned_end_ = 0;
    ends_with_zero_ = false;
    count_ = 0;
}

void EntryIndex::scan(std::uint64_t offset, std::string_view bytes) {
    if (bytes.empty()) return;
    // The 0x00 bytes behind which the kept entries begin, one after another.
    for (std::size_t at = 0; at < bytes.size();) {
        const std::uint64_t kept_zero = zeros_before_entry(kept_every * kept_.size());
        // find_nth lowers `wanted` by the 0x00 bytes it finds. With kept_zero 200 and zeros_ 150,
        // it looks for 50; if the block has only 20 more, 30 are left and zeros_ becomes 170.
        std::uint64_t wanted = kept_zero - zeros_;
        const std::size_t place = platform::find_nth(bytes.substr(at), '\0', wanted);
        zeros_ = kept_zero - wanted;
        if (wanted != 0) break;
        at += place + 1;
        kept_.push_back(offset + at);
    }
    scanned_end_ = offset + bytes.size();
    ends_with_zero_ = bytes.back() == '\0';
}

void EntryIndex::finish(std::uint64_t end) {
    count_ = entries_in(zeros_, ends_with_zero_ && scanned_end_ == end);
    // Rounds up: 64 entries keep 1 start, 65 keep 2 and none keep 0. This also drops a start
    // recorded at the file's end.
    kept_.resize(static_cast<std::size_t>((count_ + kept_every - 1) / kept_every));
}

void EntryIndex::build(platform::File& file) {
    clear();
    const std::uint64_t size = file.size();
    std::vector<char> block(block_size);
    for (std::uint64_t offset = 0; offset < size;) {
        std::size_t got = file.read_at(offset, block.data(), block.size());
        if (got == 0) break;
        // Bytes that the file gained since its size was taken begin no entry.
        got = static_cast<std::size_t>(std::min<std::uint64_t>(got, size - offset));
        scan(offset, std::string_view(block.data(), got));
        offset += got;
    }
    finish(size);
}

std::uint64_t EntryIndex::start(std::uint64_t index, platform::File& file) const {
    return start(index, [&](std::uint64_t offset, char* into, std::size_t size) {
        return file.read_at(offset, into, size);
    });
}
