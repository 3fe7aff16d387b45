// The record format in memory: composing records and dictionaries, parsing one record
// (an entry, or the damage that stops a reader), the quiz's unchecked reading, and the entry
// boundaries found by counting 0x00 bytes.
#include "storage/record.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_literals;

// The format's worked example, byte for byte: Kot / Cat at 19 to 29, Pies / Dog at 29 to 40.
const std::string kot_cat = "\x04Kot\0\x04"s + "Cat\0"s;
const std::string pies_dog = "\x05Pies\0\x04"s + "Dog\0"s;

TEST(RecordTest, RecordsAndDictionariesAreComposedByteForByte) {
    EXPECT_EQ(entry_record("Kot", "Cat"), kot_cat);
    EXPECT_EQ(entry_record("", ""), "\x01\0\x01\0"s);
    EXPECT_EQ(entry_record(std::string(254, 'p'), "E"),
              "\xff"s + std::string(254, 'p') + "\0\x02"s + "E\0"s);
    const std::string two = dictionary_bytes({{"Kot", "Cat"}, {"Pies", "Dog"}});
    EXPECT_EQ(two, "\0TRELVIK_BASE_FILE\0"s + kot_cat + pies_dog);
    EXPECT_EQ(dictionary_bytes({}), std::string(dictionary_header));
    // Behind a file that holds a header or more, records alone; behind less, the header first.
    EXPECT_EQ(dictionary_bytes({{"Pies", "Dog"}}, 29), pies_dog);
    EXPECT_EQ(dictionary_bytes({{"Pies", "Dog"}}, 19), pies_dog);
    EXPECT_EQ(dictionary_bytes({{"Pies", "Dog"}}, 18), std::string(dictionary_header) + pies_dog);
}

TEST(RecordTest, OnlyTextsWithinTheLimitsAndWithoutZeroBytesAreStorable) {
    const std::string p254(254, 'p'), p255(255, 'p'), e31(31, 'e'), e32(32, 'e');
    const std::string zero_inside = "P\0q"s, zero_behind = "E\0"s;
    const struct {
        EntryTexts entry;
        bool storable;
    } cases[] = {
        {{"Kot", "Cat"}, true},      {{"", ""}, true},    {{p254, e31}, true},
        {{p255, "E"}, false},        {{"P", e32}, false}, {{zero_inside, "E"}, false},
        {{"P", zero_behind}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(storable(c.entry), c.storable)
            << c.entry.polish.size() << " / " << c.entry.english.size();
    }
}

TEST(RecordTest, AWellFormedRecordParsesIntoItsTextsAndByteRange) {
    // The bytes behind the record are not looked at, whatever they are.
    for (const std::string& behind : {""s, pies_dog, "\0\0"s, "\xff"s}) {
        const std::string bytes = kot_cat + behind;
        const ParsedRecord record = parse_record(bytes, 19);
        ASSERT_TRUE(record.is_entry());
        EXPECT_EQ(record.polish, "Kot");
        EXPECT_EQ(record.english, "Cat");
        EXPECT_EQ(record.start, 19u);
        EXPECT_EQ(record.end, 29u);
        EXPECT_EQ(record.polish.data(), bytes.data() + 1);  // a view, not a copy
    }
    const ParsedRecord longest =
        parse_record(entry_record(std::string(254, 'p'), std::string(254, 'e')), 0);
    ASSERT_TRUE(longest.is_entry());
    EXPECT_EQ(longest.end, longest_record);
    const ParsedRecord empty = parse_record("\x01\0\x01\0"s, 7);
    ASSERT_TRUE(empty.is_entry());
    EXPECT_EQ(empty.polish, "");
    EXPECT_EQ(empty.english, "");
    EXPECT_EQ(empty.end, 11u);
}

TEST(RecordTest, DamagedRecordsGiveTheirCauseAndStart) {
    const struct {
        const char* what;
        std::string bytes;
        RecordDamage damage;
    } cases[] = {
        {"no bytes", "", RecordDamage::cut_off},
        {"a Polish length of 0", "\0\x04"s + "Cat\0"s, RecordDamage::empty_field},
        {"an English length of 0", "\x04Kot\0\0"s, RecordDamage::empty_field},
        {"a length byte and nothing more", "\x04", RecordDamage::cut_off},
        {"cut off in the Polish text", "\x05Pie", RecordDamage::cut_off},
        {"cut off before the English length", "\x05Pies\0"s, RecordDamage::cut_off},
        {"cut off in the English word", "\x05Pies\0\x04"s + "Do", RecordDamage::cut_off},
        {"a length that runs past the end", "\xff" + "abc\0"s, RecordDamage::cut_off},
        {"a Polish text without its terminator", "\x04KotX\x04"s + "Cat\0"s,
         RecordDamage::unterminated},
        {"an English word without its terminator", "\x04Kot\0\x04"s + "CatX"s,
         RecordDamage::unterminated},
        {"a 0x00 inside the Polish text", "\x04K\0t\0\x04"s + "Cat\0"s, RecordDamage::unterminated},
        {"a 0x00 inside the English word", "\x04Kot\0\x04"s + "C\0t\0"s,
         RecordDamage::unterminated},
        {"a Polish length one short", "\x03Kot\0\x04"s + "Cat\0"s, RecordDamage::unterminated},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedRecord record = parse_record(c.bytes, 100);
        EXPECT_FALSE(record.is_entry());
        EXPECT_EQ(record.damage, c.damage);
        EXPECT_EQ(record.start, 100u);
        EXPECT_EQ(record.end, 100u);
        EXPECT_EQ(record.polish, "");
        EXPECT_EQ(record.english, "");
    }
}

// The quiz shows whatever lies at an entry start: each field as its length byte says, its
// terminator or anything else included, cut where the bytes end.
TEST(RecordTest, AnUncheckedRecordIsTakenAsItsLengthBytesSay) {
    const struct {
        const char* what;
        std::string bytes;
        std::string polish;
        std::string english;
    } cases[] = {
        {"a well-formed record", kot_cat + pies_dog, "Kot\0"s, "Cat\0"s},
        {"no bytes", "", "", ""},
        {"a length byte of 0", "\0\x04"s + "Cat\0"s, "", "Cat\0"s},
        {"a 0x00 inside a text", "\x04K\0t\0\x04"s + "Cat\0"s, "K\0t\0"s, "Cat\0"s},
        {"cut off in the Polish text", "\x05Pie", "Pie", ""},
        {"cut off behind the English length", "\x04Kot\0\x05"s, "Kot\0"s, ""},
        {"a field without its terminator", "\x03KotX\x02Y", "Kot", "\x02Y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UncheckedRecord record = unchecked_record(c.bytes);
        EXPECT_EQ(record.polish, c.polish);
        EXPECT_EQ(record.english, c.english);
    }
}

// Every boundary of `bytes`, counted from their first byte on, each count looking at no
// more than `part` bytes.
std::vector<std::uint64_t> boundaries(const std::string& bytes, std::size_t part) {
    std::vector<std::uint64_t> found;
    ZeroCount count;
    while (count.offset < bytes.size()) {
        const auto piece = std::string_view(bytes).substr(count.offset, part);
        if (const auto boundary = next_boundary(piece, count)) found.push_back(*boundary);
    }
    return found;
}

TEST(RecordTest, BoundariesLieBehindEveryEvenZeroByteHoweverTheBytesArePassed) {
    const std::string two = dictionary_bytes({{"Kot", "Cat"}, {"Pies", "Dog"}});
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::uint64_t> boundaries;
    } cases[] = {
        {"the worked example", two, {19, 29, 40}},
        {"the header alone", std::string(dictionary_header), {19}},
        {"a header without its first 0x00", "TRELVIK_BASE_FILE\0"s + kot_cat, {23}},
        {"nothing but 0x00 bytes", "\0\0\0\0\0"s, {2, 4}},
        {"no 0x00 at all", "abc", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::size_t part : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
            EXPECT_EQ(boundaries(c.bytes, part), c.boundaries) << "in parts of " << part;
        }
    }
    // Entry k begins behind the (2k + 2)-th 0x00, and a boundary at the file's end begins none.
    EXPECT_EQ(zeros_before_entry(0), 2u);
    EXPECT_EQ(zeros_before_entry(1), 4u);
    EXPECT_EQ(entries_in(6, true), 2u);   // the worked example
    EXPECT_EQ(entries_in(6, false), 3u);  // an entry begins behind the last 0x00
    EXPECT_EQ(entries_in(7, true), 3u);   // an odd count ends no entry at the end
    EXPECT_EQ(entries_in(2, true), 0u);   // the header alone
    EXPECT_EQ(entries_in(1, true), 0u);
    EXPECT_EQ(entries_in(0, false), 0u);
}

}  // namespace
