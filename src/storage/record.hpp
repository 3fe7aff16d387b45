// The dictionary record: the one place that knows how a dictionary's bytes are laid out.
// Everything here works on bytes in memory; storage/dictionary_file.hpp reads them from files.
//
// A dictionary is a 19-byte header (0x00, "TRELVIK_BASE_FILE", 0x00) followed by records, one
// directly after another up to the end of the file. A record holds one entry:
//     Polish length (1 byte), Polish text and 0x00, English length (1 byte), English word and 0x00
// where each length counts its text's terminator: 1 to 255 for the Polish text (at most 254
// characters) and 1 to 32 for the English word (at most 31). No text holds a 0x00 byte, so
// every record holds exactly two of them and the header two.
//
// The byte range of an entry runs from its record start (the offset of its Polish length byte)
// up to its record end (the offset just past its English terminator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view dictionary_header{"\0TRELVIK_BASE_FILE\0", 19};
// The offset of the first record: right behind the header.
inline constexpr std::uint64_t first_entry_offset = dictionary_header.size();

// The longest texts an entry may hold, without their terminators.
inline constexpr std::size_t polish_text_limit = 254;
inline constexpr std::size_t english_word_limit = 31;

// The most bytes one record can take, whatever its length bytes say: two length bytes and
// two fields of up to 255 bytes. A parse that is given this many bytes (or all up to the end
// of the file) has all it can need.
inline constexpr std::size_t longest_record = 2 + 255 + 255;

// ---------------------------------------------------------------- composing

// One entry's two texts, for composing records.
struct EntryTexts {
    std::string_view polish;
    std::string_view english;
};

// True when both texts keep to their limits and hold no 0x00 byte: they can be stored.
bool storable(const EntryTexts& entry);

// The stored bytes of one entry (both length bytes and terminators included). The texts must
// be storable, except that tests may make an English word of up to 254 characters, as files
// found on disk can hold.
std::string entry_record(std::string_view polish, std::string_view english);

// The bytes to write behind the `held` bytes a dictionary file holds now so that it holds
// `entries` as well: their records, with the header in front when the file holds fewer bytes
// than a header (it was just made, or is to be). Every entry must be storable.
std::string dictionary_bytes(const std::vector<EntryTexts>& entries, std::uint64_t held = 0);

// ---------------------------------------------------------------- parsing

// Why bytes are no well-formed record.
enum class RecordDamage {
    none,
    empty_field,   // a length byte of 0
    unterminated,  // a text without its terminator, or with a 0x00 inside
    cut_off,       // the bytes end inside the record
};

// A record parsed: the entry, with its texts as views into the bytes parsed (without their
// terminators), or the damage and the record start.
struct ParsedRecord {
    std::string_view polish;
    std::string_view english;
    std::uint64_t start = 0;  // record start
    std::uint64_t end = 0;    // record end; start when damaged
    RecordDamage damage = RecordDamage::none;

    bool is_entry() const { return damage == RecordDamage::none; }
};

// Parses the record at the first of `bytes`, which lie at file offset `start`: every byte
// up to the end of the file, or at least longest_record of them. Reads nothing past `bytes`.
// No bytes at all are cut_off as well; a reader tells that from the end of the file first.
inline ParsedRecord parse_record(std::string_view bytes, std::uint64_t start);

// The record at the first of `bytes` taken as it stands, with nothing checked: each text is
// the field its length byte says (its terminator included when it has one), cut where the
// bytes end; a missing length byte reads as 0. In a damaged file the quiz shows whatever lies
// at an entry start this way.
struct UncheckedRecord {
    std::string_view polish;
    std::string_view english;
};
UncheckedRecord unchecked_record(std::string_view bytes);

// ---------------------------------------------------------------- entry boundaries

// The quiz finds entries without parsing them, by counting 0x00 bytes from the start of the
// file: an entry begins right behind every 0x00 that makes the count even, unless the file
// ends there. In a well-formed dictionary those are the header's end and every record end; in
// a damaged one they are still places inside the file.

// The 0x00 byte (counted from 1) behind which entry `index` (from 0) begins.
constexpr std::uint64_t zeros_before_entry(std::uint64_t index) {
    return 2 * index + 2;
}

// How many entries begin in a file that holds `zeros` 0x00 bytes, whose last byte is 0x00
// when `ends_with_zero`.
constexpr std::uint64_t entries_in(std::uint64_t zeros, bool ends_with_zero) {
    const std::uint64_t boundaries = zeros / 2;
    return boundaries > 0 && zeros % 2 == 0 && ends_with_zero ? boundaries - 1 : boundaries;
}

// How far a count of 0x00 bytes has got: the next byte to look at and how many 0x00 bytes
// lie in front of it.
struct ZeroCount {
    std::uint64_t offset = 0;
    std::uint64_t zeros = 0;
};

// Counts on through `bytes`, the file's bytes from `count.offset`, up to just past the first
// 0x00 that makes the count even, and returns that offset: an entry boundary. Nothing when
// there is none among the bytes; `count` then stands behind them. Whether an entry begins at
// the boundary (the file may end there) is the caller's to tell.
std::optional<std::uint64_t> next_boundary(std::string_view bytes, ZeroCount& count);

// ---------------------------------------------------------------- parsing, defined here
//
// In the header, so that a walk's parse of each record is made in place: the listing and
// the search parse every record of a dictionary. (Listing budget, 8 times `cat FILE`: with
// the parse a call whose result is copied out, the listing of 1,000,000 entries took about
// a tenth longer, 57 ms of processor time against 51.)

namespace record_detail {

// The field at `at` of `bytes`: its length byte, then the text and its terminator. Views the
// text in `text` and returns the offset behind the field, or the damage.
struct Field {
    std::size_t end;
    RecordDamage damage;
};
inline Field parse_field(std::string_view bytes, std::size_t at, std::string_view& text) {
    if (at >= bytes.size()) return {at, RecordDamage::cut_off};
    const std::size_t length = static_cast<unsigned char>(bytes[at]);
    if (length == 0) return {at, RecordDamage::empty_field};
    if (bytes.size() - (at + 1) < length) return {at, RecordDamage::cut_off};
    const std::string_view field(bytes.data() + at + 1, length);
    // The terminator is the field's last byte and its first 0x00.
    if (field.find('\0') != length - 1) return {at, RecordDamage::unterminated};
    text = field.substr(0, length - 1);
    return {at + 1 + length, RecordDamage::none};
}

}  // namespace record_detail

inline ParsedRecord parse_record(std::string_view bytes, std::uint64_t start) {
    ParsedRecord record;
    record.start = start;
    record.end = start;
    const auto polish = record_detail::parse_field(bytes, 0, record.polish);
    const auto english = polish.damage == RecordDamage::none
                             ? record_detail::parse_field(bytes, polish.end, record.english)
                             : polish;
    if (english.damage != RecordDamage::none) {
        record.polish = {};
        record.english = {};
        record.damage = english.damage;
        return record;
    }
    record.end = start + english.end;
    return record;
}
