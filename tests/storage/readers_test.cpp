// The readers of dictionary files agree entry for entry on well-formed, damaged and random
// files: the walk in blocks, reading one entry at a time, and reading a file whole for the
// companion commands, also where entries straddle the walk's blocks; and the index of entry
// starts finds what counting 0x00 bytes in file order finds.
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "commands/dictionary_contents.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_index.hpp"
#include "support/screen_test.hpp"

namespace {

using namespace std::string_literals;

class ReadersTest : public test::ScreenTest {
  protected:
    std::mt19937 random{20261215};

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    std::string text(int length) {
        std::string out;
        for (int i = 0; i < length; ++i) out += static_cast<char>(number('a', 'z'));
        return out;
    }

    // `entries` well-formed entries of random lengths, the longest included.
    std::string dictionary(int entries) {
        std::vector<std::string> texts;
        for (int i = 0; i < entries; ++i) {
            texts.push_back(text(number(0, 3) == 0 ? 254 : number(0, 40)));
            texts.push_back(text(number(0, 31)));
        }
        std::vector<EntryTexts> stored;
        for (std::size_t i = 0; i < texts.size(); i += 2)
            stored.push_back({texts[i], texts[i + 1]});
        return dictionary_bytes(stored);
    }

    // Files as they may be found: cut anywhere, with a byte changed anywhere, or random.
    std::vector<std::string> files() {
        std::vector<std::string> all = {
            "",
            dictionary(0),
            dictionary_bytes({{"", ""}}),
            dictionary(3) + "\x05Kot",             // cut inside an entry
            dictionary(2) + "\0\0"s,               // a length byte of 0
            dictionary(2) + "\0\4Cat\0"s,          // the same, then what reads as a field
            dictionary(2) + "\x03Ko\0\x02X\0\0"s,  // a 0x00 inside the English field
            "\0\0\0\0\0\0\0"s,                     // nothing but 0x00 bytes
            dictionary(20000),                     // several read blocks
            std::string(10'001, '\0'),             // many kept starts to each 256 bytes
        };
        for (int i = 0; i < 200; ++i) {
            std::string file = dictionary(number(0, 60));
            switch (number(0, 2)) {
                case 0:
                    file.resize(static_cast<std::size_t>(number(0, static_cast<int>(file.size()))));
                    break;
                case 1:
                    if (!file.empty()) {
                        file[static_cast<std::size_t>(
                            number(0, static_cast<int>(file.size()) - 1))] =
                            static_cast<char>(number(0, 255));
                    }
                    break;
                default:
                    for (int k = number(0, 300); k > 0; --k)
                        file += static_cast<char>(number(0, 3) ? number('a', 'c') : 0);
                    break;
            }
            all.push_back(file);
        }
        return all;
    }

    platform::File open(const std::string& content) {
        write("d.dat", content);
        return std::move(*platform::File::open("d.dat", platform::File::Mode::read));
    }

    // Walks `content` beside read_entry and reads it whole as the companion commands do,
    // expecting all three to meet the same entries and to end alike; returns how read_entry
    // ended.
    EntryRead walk_as_read_entry(const std::string& content) {
        platform::File file = open(content);
        std::vector<DictionaryEntry> expected;
        EntryRead ended;
        file.seek(first_entry_offset);
        for (DictionaryEntry entry; (ended = read_entry(file, entry)) == EntryRead::entry;) {
            expected.push_back(entry);
        }
        std::size_t met = 0;
        EntryWalk walk(file);
        ParsedRecord entry;
        EntryRead read;
        while ((read = walk.next(entry)) == EntryRead::entry) {
            if (met == expected.size()) {
                ADD_FAILURE() << "an entry past the last";
                break;
            }
            const DictionaryEntry& want = expected[met++];
            EXPECT_EQ(entry.polish, want.polish);
            EXPECT_EQ(entry.english, want.english);
            EXPECT_EQ(entry.start, want.start);
            EXPECT_EQ(entry.end, want.end);
        }
        EXPECT_EQ(read, ended);
        EXPECT_EQ(met, expected.size());
        // Read whole: a file that begins with the header gives the same entries, and the
        // damage where the walk met it.
        if (content.starts_with(dictionary_header)) {
            const commands::Contents whole = commands::read_dictionary("d.dat");
            EXPECT_EQ(whole.entries.size(), expected.size());
            for (std::size_t i = 0; i < std::min(whole.entries.size(), expected.size()); ++i) {
                EXPECT_EQ(whole.entries[i].english, expected[i].english);
                EXPECT_EQ(whole.entries[i].end, expected[i].end);
            }
            EXPECT_EQ(whole.damage.has_value(), ended == EntryRead::damaged);
            if (ended == EntryRead::damaged) {
                EXPECT_EQ(whole.damage, entry.start);
            }
        }
        return ended;
    }

    // The entry starts of `content` as the quiz finds them in file order.
    std::vector<std::uint64_t> starts_in_file_order(const std::string& content) {
        platform::File file = open(content);
        std::vector<std::uint64_t> starts;
        ZeroCount count;
        while (const auto start = next_entry_start(file, count)) starts.push_back(*start);
        return starts;
    }
};

// Every start of the index, found in `content`, the indexed file's bytes.
std::vector<std::uint64_t> starts_of(const EntryIndex& index, const std::string& content) {
    std::vector<std::uint64_t> starts;
    for (std::uint64_t i = 0; i < index.size(); ++i) {
        starts.push_back(index.start(i, [&](std::uint64_t at, char* into, std::size_t size) {
            return at < content.size() ? content.copy(into, size, at) : 0;
        }));
    }
    return starts;
}

TEST_F(ReadersTest, TheWalkMeetsTheEntriesReadEntryReadsAndEndsAsItDoes) {
    for (const std::string& content : files()) {
        SCOPED_TRACE(content.size());
        walk_as_read_entry(content);
    }
}

// A record damaged where the walk reads on into a new block (the first block of 256 KB ends
// inside it) or where the file ends behind it.
TEST_F(ReadersTest, TheWalkEndsAsReadEntryDoesAtADamagedRecordBetweenBlocksAndAtTheEnd) {
    struct Damage {
        const char* what;
        std::size_t at;  // in the record; p stands for the Polish text's length
        int byte;        // -1: the file is cut there
    };
    const std::size_t first_block_end = first_entry_offset + 256 * 1024;
    for (const std::size_t p : {20, 54, 55, 62, 63, 64, 200}) {
        const std::string polish(p, 'p');
        const std::string english = "Castle";
        const std::size_t english_at = p + 2;  // its length byte
        const Damage damages[] = {
            {"a length byte of 0", 0, 0},
            {"a 0x00 inside the Polish text", 1 + p / 2, 0},
            {"a 0x00 as the last Polish character", p, 0},
            {"no Polish terminator", p + 1, 'x'},
            {"a Polish length one short", 0, static_cast<int>(p)},
            {"a Polish length one long", 0, static_cast<int>(p + 2)},
            {"an English length byte of 0", english_at, 0},
            {"a 0x00 inside the English word", english_at + 3, 0},
            {"no English terminator", english_at + 7, 'x'},
            {"cut inside the Polish text", 1 + p / 2, -1},
            {"cut behind the Polish terminator", english_at, -1},
            {"cut before the English terminator", english_at + 7, -1},
        };
        for (const bool last : {false, true}) {
            // Entries up to the first block's end, the damaged one across it, and (unless the
            // damaged one is the last) more behind.
            std::string file = dictionary(0);
            while (file.size() < first_block_end - 10) file += entry_record(text(30), text(8));
            const std::size_t record = file.size();
            file += entry_record(polish, english);
            if (!last) file += dictionary(50);
            for (const Damage& damage : damages) {
                if (damage.byte < 0 && !last) continue;  // only the end of a file cuts
                SCOPED_TRACE(std::string(damage.what) + (last ? " at the end, " : " inside, ") +
                             std::to_string(p));
                std::string content = file;
                if (damage.byte < 0) {
                    content.resize(record + damage.at);
                } else {
                    content[record + damage.at] = static_cast<char>(damage.byte);
                }
                EXPECT_EQ(walk_as_read_entry(content), EntryRead::damaged);
            }
        }
    }
}

TEST_F(ReadersTest, TheIndexHoldsTheEntryStartsFoundByCountingZeroBytes) {
    for (const std::string& content : files()) {
        SCOPED_TRACE(content.size());
        platform::File file = open(content);
        const std::vector<std::uint64_t> expected = starts_in_file_order(content);
        EntryIndex index;
        index.build(file);
        ASSERT_EQ(index.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(index.start(i, file), expected[i]) << i;
    }
}

// The index is built 64 KB at a time. 0x00 bytes at
// the edges, an odd count carried over them and a file ending right behind them give what
// the reader in file order gives.
TEST_F(ReadersTest, TheIndexFindsTheStartsAtTheReadBlocksEdges) {
    constexpr std::size_t block = 64 * 1024;
    struct Case {
        std::size_t size;
        std::vector<std::size_t> zeros;
    };
    std::vector<Case> cases = {
        {block, {block - 2, block - 1}},     // ends right behind a 0x00 that makes it even
        {block, {3, block - 2, block - 1}},  // ends behind one that makes it odd
        {block + 1, {block - 1, block}},     // the same one byte into the next block
        {block + 1, {3, block - 1, block}},  // an entry at the next block's first byte
        {2 * block + 10, {block - 1, 2 * block - 1, 2 * block}},  // odd over one edge
    };
    for (std::size_t at = block - 3; at <= block + 2; ++at) {
        for (const bool odd_in_front : {false, true}) {
            Case run{block + 200, {at, at + 1, at + 64}};
            if (odd_in_front) run.zeros.push_back(100);
            cases.push_back(run);
        }
    }
    EntryIndex index;  // built again for each file
    for (const Case& c : cases) {
        std::string content(c.size, 'x');
        for (const std::size_t at : c.zeros) content[at] = '\0';
        SCOPED_TRACE(testing::Message() << c.size << " bytes, 0x00 at " << c.zeros.front() << ", "
                                        << c.zeros.size() << " of them");
        platform::File file = open(content);
        index.build(file);
        EXPECT_EQ(starts_of(index, content), starts_in_file_order(content));
    }
}

// The same bytes given in two parts, split anywhere: the count carried from the first part
// into the second, 0x00 bytes on both sides of the split.
TEST_F(ReadersTest, ScanningInPartsFindsWhatTheReaderInFileOrderFinds) {
    constexpr std::size_t size = 192;
    std::vector<std::string> contents = {std::string(size, '\0')};
    for (std::size_t at = 0; at < size; ++at) {
        std::string content(size, 'x');
        for (const std::size_t zero :
             {at, std::size_t{5}, std::size_t{64}, std::size_t{127}, std::size_t{128}})
            content[zero] = '\0';
        contents.push_back(content);
    }
    EntryIndex index;
    for (const std::string& content : contents) {
        const std::vector<std::uint64_t> expected = starts_in_file_order(content);
        for (std::size_t split = 0; split <= size; ++split) {
            index.clear();
            index.scan(0, std::string_view(content).substr(0, split));
            index.scan(split, std::string_view(content).substr(split));
            index.finish(size);
            ASSERT_EQ(starts_of(index, content), expected)
                << "split at " << split << " of " << testing::PrintToString(content);
        }
    }
}

// Starts at and past 4 GiB, kept ones and those found from them, also behind a stretch of
// 4 GiB or more without a 0x00; and the entry that would begin at the file's very end.
TEST(EntryIndexTest, StartsPastFourGibibytesAreFoundWhole) {
    constexpr std::uint64_t four_gib = std::uint64_t{1} << 32;
    struct Part {
        std::uint64_t offset;
        std::string bytes;
    };
    // The header's two 0x00 bytes, then entries of two 0x00 bytes each.
    const auto zeros = [](std::size_t count) { return std::string(count, '\0'); };
    struct Case {
        const char* what;
        std::vector<Part> parts;
        std::uint64_t end;
        std::uint64_t entries;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> starts;  // entry, start
    };
    const std::vector<Case> cases = {
        {"kept starts past 4 GiB",
         {{0, "\0\0"s}, {four_gib + 10, zeros(300)}},
         four_gib + 400,
         151,
         {{0, 2},
          {64, four_gib + 138},
          {65, four_gib + 140},
          {128, four_gib + 266},
          {150, four_gib + 310}}},
        {"one part across the step",
         {{four_gib - 70, std::string(69, 'x') + zeros(200)}},
         four_gib + 300,
         100,
         {{0, four_gib + 1}, {63, four_gib + 127}, {64, four_gib + 129}, {99, four_gib + 199}}},
        {"nothing between 4 and 12 GiB, the file ends behind the last 0x00",
         {{0, "\0\0"s}, {3 * four_gib + 10, zeros(260)}},
         3 * four_gib + 270,
         130,
         {{0, 2}, {64, 3 * four_gib + 138}, {129, 3 * four_gib + 268}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntryIndex index;
        index.clear();
        for (const Part& part : c.parts) index.scan(part.offset, part.bytes);
        index.finish(c.end);
        EXPECT_EQ(index.size(), c.entries);
        // The bytes of the parts, and "x" between them.
        const auto read_at = [&](std::uint64_t at, char* into, std::size_t size) {
            std::size_t given = 0;
            for (; given < size && at + given < c.end; ++given) {
                into[given] = 'x';
                for (const Part& part : c.parts) {
                    if (at + given >= part.offset && at + given < part.offset + part.bytes.size())
                        into[given] = part.bytes[at + given - part.offset];
                }
            }
            return given;
        };
        for (const auto& [entry, start] : c.starts) {
            EXPECT_EQ(index.start(entry, read_at), start) << entry;
        }
    }
}

TEST_F(ReadersTest, AnEntryAtAKnownStartIsReadCutToTheBuffers) {
    const std::string content =
        dictionary_bytes({{"Kot Mruczek", "Cat"}, {std::string(254, 'p'), std::string(31, 'e')}}) +
        "\x05Ko"s;  // cut short by the end of the file
    platform::File file = open(content);
    char polish[256];
    char english[32];
    read_entry_at(file, 19, polish, sizeof polish, english, sizeof english);
    EXPECT_STREQ(polish, "Kot Mruczek");
    EXPECT_STREQ(english, "Cat");
    read_entry_at(file, 19 + 18, polish, 255, english, 32);
    EXPECT_EQ(std::string(polish), std::string(254, 'p'));
    EXPECT_EQ(std::string(english), std::string(31, 'e'));
    char small[4];
    read_entry_at(file, 19, small, sizeof small, english, sizeof english);
    EXPECT_STREQ(small, "Kot");
    EXPECT_STREQ(english, "Cat");  // the rest of the Polish text is skipped
    read_entry_at(file, content.size() - 3, polish, sizeof polish, english, sizeof english);
    EXPECT_STREQ(polish, "Ko");
    EXPECT_STREQ(english, "");
}

}  // namespace
