// The record starts of all entries of a dictionary, found once by counting 0x00 bytes (the
// entry boundaries of record.hpp), so that a quiz session draws each question's entry
// without reading the whole file again. Every 64th start is kept, 8 bytes for 64 entries: a
// million entries take 125 KB where every start would take 8 MB. The starts between are
// found from the one kept in front of them, by reading on from it to the 0x00 bytes that end
// the entries between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/byte_scan.hpp"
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
    void scan(std::uint64_t offset, std::string_view bytes);
    void finish(std::uint64_t end);

  private:
    std::vector<std::uint64_t> kept_;  // the start of every kept_every-th entry
    std::uint64_t zeros_ = 0;          // 0x00 bytes scanned
    std::uint64_t scanned_end_ = 0;    // the offset behind the last byte scanned
    bool ends_with_zero_ = false;      // the last byte scanned is 0x00
    std::uint64_t count_ = 0;
};

template <typename ReadAt>
std::uint64_t EntryIndex::start(std::uint64_t index, ReadAt read_at) const {
    std::uint64_t at = kept_[static_cast<std::size_t>(index / kept_every)];
    // Two 0x00 bytes end each entry between.
    std::uint64_t wanted = 2 * (index % kept_every);
    char block[4096];
    while (wanted > 0) {
        const std::size_t got = read_at(at, block, sizeof block);
        if (got == 0) break;  // the file has become shorter
        const std::size_t place = platform::find_nth(std::string_view(block, got), '\0', wanted);
        if (wanted == 0) return at + place + 1;
        at += got;
    }
    return at;
}
