// Fast reading of dictionary entries: a walk over all entries that reads the file in large
// blocks and gives each entry as views into the block, with no copy and no allocation per
// entry; and the reading of one entry at a known start, as the quiz does it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

// One entry as a walk meets it. The texts are views into the walk's block, valid until the
// next step; each is followed in memory by its stored 0x00, so data() is a terminated text.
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
class EntryWalk {
  public:
    explicit EntryWalk(platform::File& file);
    EntryRead next(EntryView& entry);

  private:
    // Moves the unread bytes to the front of the block and reads on behind them.
    void refill();

    platform::File& file_;
    std::vector<char> block_;
    std::uint64_t block_offset_ = first_entry_offset;  // file offset of block_[0]
    std::size_t at_ = 0;                               // the next unread byte in the block
    std::size_t filled_ = 0;                           // bytes of the block read from the file
    bool holds_end_ = false;                           // the block reaches the end of the file
};

// Reads the entry whose record starts at `start` into the two buffers: each text's length
// byte, then that many bytes, of which as many as the buffer holds (size - 1) are kept,
// terminated. Nothing is checked: the quiz finds its entries by counting 0x00 bytes, so in a
// damaged file `start` may lie anywhere, and whatever lies there is shown, cut to the buffers.
void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size);
