/*
 * Checks how dictionary files are written and read back, byte for byte. append_entry writes
 * records; read_entry then walks them by their length bytes, while next_entry_start finds the same
 * starts by counting 0x00 bytes. Most tests build a file from the few records below, run one of
 * these over it and compare offsets or whole contents. The later ones turn to limits, failed
 * writes and damaged records, where a reader must stop and a writer must leave the file alone.
 */
#include "storage/dictionary_file.hpp"

#include <string>
#include <vector>

#include "platform/files.hpp"
#include "support/screen_test.hpp"

namespace {

using namespace std::string_literals;

class DictionaryFileTest : public test::ScreenTest {
  protected:
    static platform::File open(const std::string& path, platform::File::Mode mode) {
        auto file = platform::File::open(path, mode);
        EXPECT_TRUE(file.has_value()) << path;
        return std::move(*file);
    }

    // Every entry a walk by length bytes gives, and how the walk ended.
    struct Walk {
        std::vector<DictionaryEntry> entries;
        EntryRead last = EntryRead::entry;
    };
    static Walk walk(const std::string& path) {
        auto file = open(path, platform::File::Mode::read);
        file.seek(first_entry_offset);
        Walk result;
        DictionaryEntry entry;
        // The outcome is stored before it is tested, so the value that ends the loop, end_of_file
        // or damaged, stays in last.
        while ((result.last = read_entry(file, entry)) == EntryRead::entry) {
            result.entries.push_back(entry);
        }
        return result;
    }
};

// Two entries: Kot / Cat at 19 to 29, Pies / Dog at 29 to 40.
const std::string header(dictionary_header);
// A record is a length byte, the text and a 0x00, once for each language. The length counts the
// 0x00 as well, so Kot is stored behind a 4 and the record takes 5 + 5 = 10 bytes.
const std::string kot_cat = entry_record("Kot", "Cat");
const std::string pies_dog = entry_record("Pies", "Dog");
const std::string two_entries = dictionary_bytes({{"Kot", "Cat"}, {"Pies", "Dog"}});

// The entry starts that counting 0x00 bytes finds, in file order.
std::vector<std::uint64_t> entry_starts(platform::File& file) {
    std::vector<std::uint64_t> starts;
    // The count carries the progress from one call to the next; a new one begins at the front of
    // the file.
    ZeroCount count;
    while (const auto start = next_entry_start(file, count)) starts.push_back(*start);
    return starts;
}

TEST_F(DictionaryFileTest, AppendingToANewFileWritesTheHeaderAndTheEntries) {
    {
        auto file = open("Baza.dat", platform::File::Mode::append);
        ASSERT_TRUE(append_entry(file, "Kot", "Cat"));
        // Read while the file is still open for appending: the entry must have reached the file
        // when append_entry returns.
        EXPECT_EQ(read("Baza.dat"), header + kot_cat);
        ASSERT_TRUE(append_entry(file, "Pies", "Dog"));
    }
    const std::string bytes = read("Baza.dat");
    EXPECT_EQ(bytes, two_entries);
    ASSERT_EQ(bytes.size(), 40u);
    std::vector<std::size_t> zeros;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0') zeros.push_back(i);
    }
    // 0 and 18 belong to the header. An entry starts behind every second 0x00: behind 18 at 19 and
    // behind 28 at 29. The one at 39 also completes a pair, but the file ends there.
    EXPECT_EQ(zeros, (std::vector<std::size_t>{0, 18, 23, 28, 34, 39}));
}

TEST_F(DictionaryFileTest, TheWalkGivesEachEntryWithItsByteRange) {
    write("Baza.dat", two_entries);
    const Walk result = walk("Baza.dat");
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.last, EntryRead::end_of_file);
    const DictionaryEntry& first = result.entries[0];
    const DictionaryEntry& second = result.entries[1];
    EXPECT_EQ(first.polish, "Kot");
    EXPECT_EQ(first.english, "Cat");
    EXPECT_EQ(first.start, 19u);
    EXPECT_EQ(first.end, 29u);
    EXPECT_EQ(second.polish, "Pies");
    EXPECT_EQ(second.english, "Dog");
    EXPECT_EQ(second.start, 29u);
    EXPECT_EQ(second.end, 40u);
}

TEST_F(DictionaryFileTest, CountingZeroBytesFindsTheSameEntryStarts) {
    write("Baza.dat", two_entries);
    auto file = open("Baza.dat", platform::File::Mode::read);
    // The counting goes by its own offset, not by the file's position, so starting at 33 loses no
    // entry, and 33 must still be the position afterwards.
    file.seek(33);
    EXPECT_EQ(entry_starts(file), (std::vector<std::uint64_t>{19, 29}));

    ZeroCount count;
    EXPECT_EQ(next_entry_start(file, count), 19u);
    EXPECT_EQ(count.zeros, 2u);
    EXPECT_EQ(next_entry_start(file, count), 29u);
    EXPECT_EQ(next_entry_start(file, count), std::nullopt);
    EXPECT_EQ(count.offset, 40u);
    // A finished count stays at the end, so asking again gives nothing instead of starting over.
    EXPECT_EQ(next_entry_start(file, count), std::nullopt);
    EXPECT_EQ(file.position(), 33u);
}

TEST_F(DictionaryFileTest, EntryStartsAreCountedAcrossManyReads) {
    std::string bytes = header;
    // The file comes to 19 + 300,000 + 11 = 300,030 bytes. A count of 0x00 bytes lost or doubled
    // between two reads would shift the later starts and change the total.
    for (int i = 0; i < 30000; ++i) bytes += kot_cat;
    bytes += pies_dog;
    write("big.dat", bytes);
    auto file = open("big.dat", platform::File::Mode::read);
    EXPECT_EQ(entry_starts(file).size(), 30001u);
}

TEST_F(DictionaryFileTest, AFileOfTheHeaderAloneGetsNoSecondHeader) {
    std::filesystem::create_directory("Moje");
    write("Moje/a.dat", header);
    {
        // The path is given with a backslash and read back with a slash; both must name the same
        // file.
        auto file = open("Moje\\a.dat", platform::File::Mode::append);
        ASSERT_TRUE(append_entry(file, "Kot", "Cat"));
    }
    EXPECT_EQ(read("Moje/a.dat"), header + kot_cat);
    const Walk empty_walk = [&] {
        write("h.dat", header);
        return walk("h.dat");
    }();
    EXPECT_TRUE(empty_walk.entries.empty());
    // A file without entries is a clean end, not damage.
    EXPECT_EQ(empty_walk.last, EntryRead::end_of_file);
}

TEST_F(DictionaryFileTest, TextsAreStoredUpToTheirLimits) {
    const std::string polish(254, 'p');
    const std::string english(31, 'e');
    {
        auto file = open("Baza.dat", platform::File::Mode::append);
        ASSERT_TRUE(append_entry(file, polish, english));
        // Empty texts are valid: each is stored as a length byte of 1 and its 0x00, four bytes for
        // the entry.
        ASSERT_TRUE(append_entry(file, "", ""));
        // Past a limit, or with a 0x00 inside, nothing is written.
        EXPECT_FALSE(append_entry(file, polish + "p", "E"));
        EXPECT_FALSE(append_entry(file, "P", english + "e"));
        EXPECT_FALSE(append_entry(file, "P\0q"s, "E"));
    }
    // 254 characters and the terminator give the length byte 0xff, 31 and the terminator give
    // 0x20. The s suffix keeps each 0x00 that a plain literal would end at.
    EXPECT_EQ(read("Baza.dat"),
              header + "\xff"s + polish + "\0\x20"s + english + "\0"s + "\x01\0\x01\0"s);
    const Walk result = walk("Baza.dat");
    ASSERT_EQ(result.entries.size(), 2u);
    EXPECT_EQ(result.entries[0].polish, polish);
    EXPECT_EQ(result.entries[0].english, english);
    EXPECT_EQ(result.entries[1].polish, "");
    // Behind the header come two length bytes, 255 bytes of Polish and 32 of English, so the
    // second entry starts at 308.
    EXPECT_EQ(result.entries[1].start, 19u + 2 + 255 + 32);
}

TEST_F(DictionaryFileTest, AFailedAppendLeavesTheFileAsItWas) {
    write("Baza.dat", header + kot_cat);
    // The hook answers false at every write step, which makes each append below fail.
    platform::set_write_fault_hook([](platform::WriteStep, std::string_view) { return false; });
    {
        auto file = open("Baza.dat", platform::File::Mode::append);
        EXPECT_FALSE(append_entry(file, "Pies", "Dog"));
        auto fresh = open("New.dat", platform::File::Mode::append);
        EXPECT_FALSE(append_entry(fresh, "Pies", "Dog"));
    }
    EXPECT_EQ(read("Baza.dat"), header + kot_cat);
    // Opening for appending has created the file, but the failed append must not leave a header in
    // it.
    EXPECT_EQ(read("New.dat"), "");
}

TEST_F(DictionaryFileTest, AWalkEndsAtTheFirstDamagedEntry) {
    // Each tail breaks one rule of the record. Some literals are split behind a hex escape because
    // the C or D that follows would be read as another hex digit.
    const struct {
        const char* what;
        std::string tail;  // behind the header and one good entry
    } cases[] = {
        {"a Polish length of 0",
         "\0\x04"
         "Cat\0"s},
        {"an English length of 0", "\x04Kot\0\0"s},
        {"a length byte and nothing more", "\x04"s},
        {"a record cut off in its Polish text", "\x05Pie"s},
        {"a record cut off before its English length", "\x05Pies\0"s},
        {"a record cut off in its English word",
         "\x05Pies\0\x04"
         "Do"s},
        {"a Polish text without its terminator",
         "\x04KotX\x04"
         "Cat\0"s},
        {"an English word without its terminator",
         "\x04Kot\0\x04"
         "CatX"s},
        {"a 0x00 inside a text",
         "\x04K\0t\0\x04"
         "Cat\0"s},
        {"a length that runs past the end",
         "\xff"
         "abc\0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("Baza.dat", header + kot_cat + c.tail);
        const Walk result = walk("Baza.dat");
        // The good entry in front is still given, the broken one is not, and the walk does not
        // look for a further entry behind the damage.
        ASSERT_EQ(result.entries.size(), 1u);
        EXPECT_EQ(result.entries[0].english, "Cat");
        EXPECT_EQ(result.last, EntryRead::damaged);
    }
}

TEST_F(DictionaryFileTest, EnglishWordsPastTheLimitAreReadAsTheyStand) {
    const std::string long_word(40, 'w');
    // The ) is the length byte: its code is 41, for 40 characters and the terminator. append_entry
    // would refuse such a word, but a file may hold it.
    write("Baza.dat", header + "\x04Kot\0)"s + long_word + "\0"s);
    const Walk result = walk("Baza.dat");
    ASSERT_EQ(result.entries.size(), 1u);
    EXPECT_EQ(result.entries[0].english, long_word);

    char word[32];
    copy_text(word, sizeof word, result.entries[0].english);
    // The buffer of 32 takes 31 characters and the terminator; the rest of the word is cut.
    EXPECT_EQ(std::string(word), long_word.substr(0, 31));
    char polish[256];
    copy_text(polish, sizeof polish, "Kot");
    EXPECT_EQ(std::string(polish), "Kot");
}

TEST_F(DictionaryFileTest, ZeroCountingSkipsAZeroAtTheVeryEnd) {
    // A boundary at the end of the file begins no entry; a shifted count (no leading 0x00 in
    // the header) finds what the bytes say.
    write("a.dat", header);
    write("b.dat", "TRELVIK_BASE_FILE\0"s + kot_cat);
    auto a = open("a.dat", platform::File::Mode::read);
    auto b = open("b.dat", platform::File::Mode::read);
    EXPECT_TRUE(entry_starts(a).empty());
    // Without the first 0x00 the header is 18 bytes and its only 0x00 is at 17. The second is then
    // the one behind Kot at 22, so the start found is 23, the length byte of Cat. The third, at
    // 27, leaves the count odd.
    EXPECT_EQ(entry_starts(b), (std::vector<std::uint64_t>{23}));
}

}  // namespace
