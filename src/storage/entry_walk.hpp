// Fast reading of dictionary entries: a walk over all entries that reads the file in large
// blocks and gives each entry as views into the block, with no copy and no allocation per
// entry; and the reading of one entry at a known start, as the quiz does it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/zero_mask.hpp"

// One entry as a walk meets it. The texts are views into the walk's block, valid until the
// next step; each is followed in memory by its stored 0x00, so data() is a terminated text,
// and 64 bytes may be read from each text's start (the block has room behind what was read),
// so that a short text can be copied in a fixed size.
struct EntryView {
    std::string_view polish;
    std::string_view english;
    std::uint64_t start = 0;  // record start
    std::uint64_t end = 0;    // record end
};

// Walks the entries from the first one by their length bytes, with the rules of read_entry:
// a length byte of 0, a text without its terminator or with a 0x00 inside, or a record cut
// off by the end of the file is `damaged` and ends the walk.
//     EntryWalk walk(file);
//     EntryView entry;
//     while (walk.next(entry) == EntryRead::entry) { ... }
// or, for a scan that looks at every entry, a little faster:
//     const EntryRead ended = walk.each([&](const EntryView& entry) { ... });
class EntryWalk {
  public:
    explicit EntryWalk(platform::File& file);
    EntryRead next(EntryView& entry);
    // Calls visit(entry) for each entry from the walk's place on, as next() gives them, and
    // returns how the walk ended: end_of_file or damaged. The place stays in a register
    // from one entry to the next, where a loop over next() keeps it in memory.
    template <typename Visit>
    EntryRead each(Visit visit);

  private:
    // Bytes read from the file at a time.
    static constexpr std::size_t block_size = 256 * 1024;
    // The most bytes one record can take: two length bytes and two fields of up to 255 bytes.
    static constexpr std::size_t longest_record = 2 + 255 + 255;
    // The 0x00 bytes of a record or a field are looked for 64 at a time from its first byte
    // on: the block has room behind what was read for those that run past it.
    static constexpr std::size_t zero_span = 64;

    // True when the first 0x00 of the `length` bytes at `text` is the last of them (false for
    // no bytes). A short field takes one look at 64 bytes in place of a memchr call.
    static bool ends_at_first_zero(const char* text, std::size_t length) {
        const std::size_t last = length - 1;  // for no bytes: past every 0x00 found
        if (last < zero_span) {
            return static_cast<std::size_t>(std::countr_zero(zero_mask_of_64(text))) == last;
        }
        return length != 0 && std::memchr(text, '\0', length) == text + last;
    }

    // The field at `at` (its length byte, then the text and its 0x00) within `available`
    // bytes; false when the length byte is 0, the field runs past the bytes, or its first
    // 0x00 is not its last byte.
    static bool take_field(const char* at, std::size_t available, std::string_view& text) {
        if (available == 0) return false;
        const std::size_t length = static_cast<unsigned char>(at[0]);
        if (available <= length || !ends_at_first_zero(at + 1, length)) return false;
        text = std::string_view(at + 1, length - 1);
        return true;
    }

    // The record at `record` within `available` bytes (at least one), its texts viewed in
    // `entry`: its length, or 0 when it is damaged.
    static std::size_t take_record(const char* record, std::size_t available, EntryView& entry) {
        // A record of up to 64 bytes, as most are, is checked with one look at its 0x00
        // bytes: there must be two, the Polish and the English terminators where the length
        // bytes put them (and neither length byte may be 0).
        const std::size_t polish_length = static_cast<unsigned char>(record[0]);
        const std::size_t english_at = polish_length + 1;
        if (english_at < zero_span && english_at < available) {
            const std::size_t english_length = static_cast<unsigned char>(record[english_at]);
            const std::size_t last = english_at + english_length;
            if (last < zero_span && last < available) {
                const std::uint64_t zeros =
                    zero_mask_of_64(record) & ((std::uint64_t{2} << last) - 1);
                if (polish_length == 0 || english_length == 0 ||
                    zeros != (std::uint64_t{1} << polish_length | std::uint64_t{1} << last)) {
                    return 0;
                }
                entry.polish = std::string_view(record + 1, polish_length - 1);
                entry.english = std::string_view(record + english_at + 1, english_length - 1);
                return last + 1;
            }
        }
        if (!take_field(record, available, entry.polish)) return 0;
        if (!take_field(record + english_at, available - english_at, entry.english)) return 0;
        return english_at + entry.english.size() + 2;
    }

    // Moves the unread bytes to the front of the block and reads on behind them.
    void refill();

    platform::File& file_;
    std::vector<char> block_;
    std::uint64_t block_offset_ = first_entry_offset;  // file offset of block_[0]
    std::size_t at_ = 0;                               // the next unread byte in the block
    std::size_t filled_ = 0;                           // bytes of the block read from the file
    bool holds_end_ = false;                           // the block reaches the end of the file
};

template <typename Visit>
EntryRead EntryWalk::each(Visit visit) {
    for (;;) {
        // The records that begin at least the longest record's length before the end of what
        // was read: no refill and no end of the file to mind.
        const char* const block = block_.data();
        const std::size_t filled = filled_;
        const std::uint64_t block_offset = block_offset_;
        std::size_t at = at_;
        for (std::size_t length = 0; filled - at >= longest_record; at += length) {
            // A view of its own, which nothing outside the loop sees: what the visit does
            // not look at need not be stored.
            EntryView entry;
            length = take_record(block + at, longest_record, entry);
            if (length == 0) {
                at_ = at;
                return EntryRead::damaged;
            }
            entry.start = block_offset + at;
            entry.end = entry.start + length;
            visit(static_cast<const EntryView&>(entry));
        }
        // The next record through next(), which refills the block or meets the end.
        at_ = at;
        EntryView entry;
        const EntryRead read = next(entry);
        if (read != EntryRead::entry) return read;
        visit(static_cast<const EntryView&>(entry));
    }
}

// Reads the entry whose record starts at `start` into the two buffers: each text's length
// byte, then that many bytes, of which as many as the buffer holds (size - 1) are kept,
// terminated. Nothing is checked: the quiz finds its entries by counting 0x00 bytes, so in a
// damaged file `start` may lie anywhere, and whatever lies there is shown, cut to the buffers.
void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size);
