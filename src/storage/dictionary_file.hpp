// Dictionary files: Baza.dat, Word_Base.dat and the user dictionaries in Moje, read and
// appended to through the record format of storage/record.hpp.
//
// Readers never trust a file: a length byte of 0, a text without its terminator or with a
// 0x00 inside, or a record cut off by the end of the file ends a walk, and nothing is read
// past a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/letters.hpp"
#include "platform/files.hpp"
#include "storage/record.hpp"

// What the listing says of an entry: the first fault that holds, in this order, or ok.
enum class EntryStatus {
    ok,
    english_too_long,     // the English word passes 31 characters
    english_not_capital,  // it does not begin with a capital letter
    polish_too_long,      // the Polish text passes 254 characters
    polish_not_capital,   // it does not begin with a capital letter
};

// Defined here, as is the walk's step below, so that the listing's loop over every entry of
// a dictionary makes no call for either. (Listing budget, 8 times `cat FILE`: a listing of
// 1,000,000 entries took 41 ms of processor time with both as calls, 37 ms without.)
inline EntryStatus entry_status(std::string_view polish, std::string_view english) {
    const auto starts_with_capital = [](std::string_view text) {
        return !text.empty() && is_capital(text.front());
    };
    if (english.size() > english_word_limit) return EntryStatus::english_too_long;
    if (!starts_with_capital(english)) return EntryStatus::english_not_capital;
    if (polish.size() > polish_text_limit) return EntryStatus::polish_too_long;
    if (!starts_with_capital(polish)) return EntryStatus::polish_not_capital;
    return EntryStatus::ok;
}

// The listing's words for a fault (code page 852), which the dictionary check gives too;
// nothing for ok.
std::string_view entry_fault_words(EntryStatus status);

// Appends one entry to a dictionary opened for appending, with the header in front of it
// when the file holds fewer than 19 bytes (a file just created). Header and record go to disk
// in one write, or nothing does. False when the write failed or a text breaks the limits (or
// holds a 0x00 byte); the file then stays as it was.
bool append_entry(platform::File& file, std::string_view polish, std::string_view english);

// One entry as read from a file: its texts without terminators, and its byte range.
struct DictionaryEntry {
    std::string polish;
    std::string english;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

// An entry as a walk over its dictionary met it, and the stamp the file had when the walk
// began.
struct WalkedEntry {
    DictionaryEntry entry;
    platform::FileStamp walked;
};

// A byte range of a dictionary file.
struct EntryRange {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

enum class EntryRead {
    entry,        // the entry was read; the read position is its record end
    end_of_file,  // the position was at the end of the file: the walk is over
    damaged,      // the bytes at the position are no well-formed entry: the walk is over
};

// Reads the entry whose record starts at the file's read position and moves past it. An
// English word longer than 31 characters (its length byte allows 254) is given as it stands;
// the quiz, which keeps it in a 32-byte buffer, reads entries with read_entry_at instead.
EntryRead read_entry(platform::File& file, DictionaryEntry& entry);

// Walks the entries from the first one, reading the file in large blocks; each entry's texts
// are views into the walk's block, valid until the next step.
//     EntryWalk walk(file);
//     ParsedRecord entry;
//     while (walk.next(entry) == EntryRead::entry) { ... }
// At `damaged`, `entry` holds the damaged record's start and the damage.
class EntryWalk {
  public:
    explicit EntryWalk(platform::File& file);
    EntryRead next(ParsedRecord& entry) {
        if (filled_ - at_ < longest_record && !holds_end_) refill();
        if (at_ == filled_) return EntryRead::end_of_file;
        entry =
            parse_record(std::string_view(block_.data() + at_, filled_ - at_), block_offset_ + at_);
        if (!entry.is_entry()) return EntryRead::damaged;
        at_ += static_cast<std::size_t>(entry.end - entry.start);
        return EntryRead::entry;
    }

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

// Where a walked entry stands in `file` now. While the file keeps the walked stamp, where the
// walk met it. Otherwise, the file having changed in the meantime, the one entry whose bytes are
// exactly the walked entry's, wherever it stands now: entries may have been added, deleted or
// changed before it or behind it. Nothing when no entry has those bytes (the entry itself was
// changed or deleted), or more than one does (which is meant cannot be told). The entries are
// walked as a search walks them, up to the first damaged record. A walked entry without a
// range (none was read) is never found.
std::optional<EntryRange> find_entry_again(platform::File& file, const WalkedEntry& chosen);

// Counts 0x00 bytes from `count.offset` on (see the entry boundaries in record.hpp) and
// returns the next offset where an entry begins. Nothing when no entry can begin before the
// end of the file (the dictionary is finished); `count` then stands at the end of the file.
// The read position is not used or moved.
std::optional<std::uint64_t> next_entry_start(platform::File& file, ZeroCount& count);

// Reads the entry whose record starts at `start` into the two buffers, each text cut to what
// its buffer holds (size - 1 characters) and terminated. Nothing is checked: the quiz finds
// its entries by counting 0x00 bytes, so in a damaged file `start` may lie anywhere, and
// whatever lies there is shown (see unchecked_record).
void read_entry_at(platform::File& file, std::uint64_t start, char* polish, std::size_t polish_size,
                   char* english, std::size_t english_size);

// Copies `text` into a buffer of `size` bytes, cut to size - 1 characters and terminated.
void copy_text(char* buffer, std::size_t size, std::string_view text);
