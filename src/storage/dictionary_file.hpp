// Dictionary files: Baza.dat, Word_Base.dat and the user dictionaries in Moje.
//
// A dictionary is a 19-byte header (0x00, "TRELVIK_BASE_FILE", 0x00) followed by entries, one
// directly after another up to the end of the file. An entry is
//     Polish length (1 byte), Polish text and 0x00, English length (1 byte), English word and 0x00
// where each length counts its text's terminator: 1 to 255 for the Polish text (at most 254
// characters) and 1 to 32 for the English word (at most 31). No text holds a 0x00 byte, so
// every entry holds exactly two of them and the header two: an entry begins right after every
// 0x00 that makes the count from the start of the file even.
//
// The byte range of an entry runs from its record start (the offset of its Polish length byte)
// up to its record end (the offset just past its English terminator).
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

#include "platform/files.hpp"

inline constexpr std::string_view dictionary_header{"\0TRELVIK_BASE_FILE\0", 19};
// The offset of the first entry: right behind the header.
inline constexpr std::uint64_t first_entry_offset = dictionary_header.size();

// The longest texts an entry may hold, without their terminators.
inline constexpr std::size_t polish_text_limit = 254;
inline constexpr std::size_t english_word_limit = 31;

// What the listing says of an entry: the first fault that holds, in this order, or ok.
enum class EntryStatus {
    ok,
    english_too_long,     // the English word passes 31 characters
    english_not_capital,  // it does not begin with a capital letter
    polish_too_long,      // the Polish text passes 254 characters
    polish_not_capital,   // it does not begin with a capital letter
};

// True when `letter` is a capital letter, "A" to "Z" or a Polish one; entry_status asks it
// only of the bytes outside "A" to "Z".
bool is_capital_letter(char letter);

// Made inline for the listing, which asks it of every entry: most begin with "A" to "Z".
inline EntryStatus entry_status(std::string_view polish, std::string_view english) {
    const auto starts_with_capital = [](std::string_view text) {
        if (text.empty()) return false;
        return static_cast<unsigned char>(text.front() - 'A') <= 'Z' - 'A' ||
               is_capital_letter(text.front());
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

// The size of the file in bytes; its read position stays where it was.
std::uint64_t fsize(const platform::File& file);

// The offset of the 0x00 byte in front of the last entry: the second 0x00 met when the file
// is read backwards from its second-to-last byte (18 for a dictionary of one entry). A file
// with fewer than two 0x00 bytes there gives 0. The read position stays where it was.
std::uint64_t POZero(platform::File& file);

// Replaces every `from` in `text` by `to`; returns how many were replaced. Turns a user
// dictionary's path into the form with backslashes: rplc(path, '/', '\\').
unsigned rplc(char* text, char from, char to);

// The stored bytes of one entry (both length bytes and terminators included). The texts must
// keep to the limits and hold no 0x00 byte.
std::string entry_record(std::string_view polish, std::string_view english);

// Appends one entry to a dictionary opened for appending, with the header in front of it
// when the file holds fewer than 19 bytes (a file just created). Header and record go to disk
// in one write, or nothing does. False when the write failed or a text breaks the limits (or
// holds a 0x00 byte); the file then stays as it was.
bool append_entry(platform::File& file, std::string_view polish, std::string_view english);

// One entry as read from a file: its texts without terminators, and its byte range.
struct Wpis {
    std::string polish;
    std::string english;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

enum class EntryRead {
    entry,        // `entry` holds the entry; the read position is its record end
    end_of_file,  // the position was at the end of the file: the walk is over
    damaged,      // the bytes at the position are no well-formed entry: the walk is over
};

// Reads the entry whose record starts at the file's read position and moves past it.
// A walk over all entries:
//     file.seek(first_entry_offset);
//     Wpis entry;
//     while (read_entry(file, entry) == EntryRead::entry) { ... }
// An English word longer than 31 characters (its length byte allows 254) is given as it
// stands; callers that keep it in a 32-byte buffer cut it with copy_text.
EntryRead read_entry(platform::File& file, Wpis& entry);

// How far a search for entry starts by counting 0x00 bytes has got: the next byte to read
// and how many 0x00 bytes lie in front of it.
struct ZeroCount {
    std::uint64_t offset = 0;
    std::uint64_t zeros = 0;
};

// Reads on from `count.offset`, counting 0x00 bytes, up to just past the first 0x00 that
// makes the count even, and returns that offset: where an entry begins. Returns nothing when
// no entry can begin before the end of the file (the dictionary is finished); `count` then
// stands at the end of the file. Reads through the file's buffer; the read position is not
// used or moved.
std::optional<std::uint64_t> next_entry_start(platform::File& file, ZeroCount& count);

// The record starts of all entries, found by counting 0x00 bytes from the start of the file,
// in file order: 19 for the first entry of a well-formed dictionary, nothing for a
// dictionary without entries. The read position is not used or moved.
std::vector<std::uint64_t> entry_starts(platform::File& file);

// Copies `text` into a buffer of `size` bytes, cut to size - 1 characters and terminated.
void copy_text(char* buffer, std::size_t size, std::string_view text);
