// The record starts of all entries of a dictionary, found once by counting 0x00 bytes (as
// entry_starts does), so that a quiz session draws each question's entry without reading the
// whole file again. Every 64th start is kept, 8 bytes for 64 entries; the starts between are
// found from the one kept in front of them, by reading on from it to the 0x00 bytes that end
// the entries between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/files.hpp"

class EntryIndex {
  public:
    // One start in this many is kept.
    static constexpr std::uint64_t kept_every = 64;

    EntryIndex() = default;
    EntryIndex(const EntryIndex&) = delete;
    EntryIndex& operator=(const EntryIndex&) = delete;

    // Indexes the open file from its start, in one pass; the read position is not used.
    void build(platform::File& file);

    // How many entries begin in the file.
    std::uint64_t size() const { return count_; }
    // The record start of entry `index` (from 0, in file order), read on from the start kept
    // in front of it in the indexed file, unchanged since it was indexed.
    std::uint64_t start(std::uint64_t index, platform::File& file) const;
    // The same with the file's bytes from `read_at(offset, into, size)`, which returns how
    // many it gave (0 at the end).
    template <typename ReadAt>
    std::uint64_t start(std::uint64_t index, ReadAt read_at) const;

    // The steps of build, open to tests (which can give bytes at any offset, past 4 GiB
    // too). After `clear`, `scan` takes the file's bytes from `offset` on, every byte once,
    // in file order (bytes left out count as no 0x00). `finish` drops an entry that would
    // begin at the file's end `end`.
    void clear();
    void scan(std::uint64_t offset, const char* bytes, std::size_t count);
    void finish(std::uint64_t end);

  private:
    // The 0x00 byte (counted from 1) behind which entry `kept_every * kept_.size()` starts:
    // the header's two end the first.
    std::uint64_t next_kept_zero() const { return 2 * kept_every * kept_.size() + 2; }
    // Keeps the starts behind the 0x00 bytes of the `size` bytes at `bytes` (from file
    // offset `offset`) that next_kept_zero() names, counting them in zeros_.
    void keep_starts(std::uint64_t offset, const char* bytes, std::size_t size);

    std::vector<std::uint64_t> kept_;  // the start of every kept_every-th entry
    std::uint64_t zeros_ = 0;          // 0x00 bytes scanned
    std::uint64_t scanned_end_ = 0;    // the offset behind the last byte scanned
    bool ends_with_zero_ = false;      // the last byte scanned is 0x00
    std::uint64_t count_ = 0;
};

namespace entry_index_detail {
// The place (from 0) of the `nth` 0x00 byte (counted from 1) of the `size` bytes at `bytes`,
// and how many of them there are when fewer: {place, 0} or {size, count}.
struct NthZero {
    std::size_t place;
    std::uint64_t short_by;
};
NthZero find_nth_zero(const char* bytes, std::size_t size, std::uint64_t nth);
}  // namespace entry_index_detail

template <typename ReadAt>
std::uint64_t EntryIndex::start(std::uint64_t index, ReadAt read_at) const {
    std::uint64_t at = kept_[static_cast<std::size_t>(index / kept_every)];
    // Two 0x00 bytes end each entry between.
    std::uint64_t zeros = 2 * (index % kept_every);
    char block[4096];
    while (zeros > 0) {
        const std::size_t got = read_at(at, block, sizeof block);
        if (got == 0) break;  // the file has become shorter
        const auto found = entry_index_detail::find_nth_zero(block, got, zeros);
        if (found.short_by == 0) return at + found.place + 1;
        zeros = found.short_by;
        at += got;
    }
    return at;
}
