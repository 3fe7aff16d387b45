// Random, cut and damaged dictionaries and catalogues, from a fixed seed: every reader ends,
// stays inside the file and inside its buffers (the sanitizer build checks the buffers).
#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/files.hpp"
#include "screens/catalogue_screens.hpp"
#include "screens/delete_dictionary.hpp"
#include "screens/dictionary_choice_screen.hpp"
#include "storage/dictionary_file.hpp"
#include "support/screen_test.hpp"

namespace {

using namespace std::string_literals;

// Makes the random input for the tests below. dictionary() gives a well-formed file, damaged()
// spoils one, and bytes() gives noise leaning towards chosen characters. All draw from one
// generator, so adding or moving a single draw changes every file made after it in that test.
class DamagedFilesTest : public test::ScreenTest {
  protected:
    // GoogleTest builds a new fixture for each test, so each test starts from this seed and does
    // not depend on which tests ran before it.
    std::mt19937 random{20240601};

    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Bytes drawn mostly from `alphabet`, sometimes any byte at all.
    std::string bytes(std::size_t count, std::string_view alphabet) {
        std::string out;
        for (std::size_t i = 0; i < count; ++i) {
            // One byte in four can have any value; the rest come from the alphabet, which must not
            // be empty, or the upper bound would be -1.
            out += number(0, 3) == 0 ? static_cast<char>(number(0, 255))
                                     : alphabet[static_cast<std::size_t>(
                                           number(0, static_cast<int>(alphabet.size()) - 1))];
        }
        return out;
    }

    // A well-formed dictionary of random entries.
    std::string dictionary() {
        std::vector<std::string> texts;
        for (int i = number(0, 40); i > 0; --i) {
            std::string polish, english;
            // Characters start at 1 because 0x00 ends a stored text. The longest text, 254
            // characters, makes 255 with its terminator, the most a length byte can hold.
            for (int c = number(0, 254); c > 0; --c) polish += static_cast<char>(number(1, 255));
            for (int c = number(0, 31); c > 0; --c) english += static_cast<char>(number(1, 255));
            texts.push_back(polish);
            texts.push_back(english);
        }
        std::vector<EntryTexts> entries;
        // The texts alternate Polish and English, so each entry takes the pair at i and i + 1.
        for (std::size_t i = 0; i < texts.size(); i += 2)
            entries.push_back({texts[i], texts[i + 1]});
        return dictionary_bytes(entries);
    }

    // The dictionary damaged one of several ways.
    std::string damaged(std::string file) {
        switch (number(0, 4)) {
            case 0:  // cut anywhere
                return file.substr(
                    0, static_cast<std::size_t>(number(0, static_cast<int>(file.size()))));
            case 1:  // bytes overwritten, zeros and length bytes among them
                // One to eight places are hit, possibly the same one twice. The check for an empty
                // file keeps size() - 1 from becoming -1.
                for (int i = number(1, 8); i > 0 && !file.empty(); --i) {
                    file[static_cast<std::size_t>(number(0, static_cast<int>(file.size()) - 1))] =
                        static_cast<char>(number(0, 3) == 0 ? 0 : number(0, 255));
                }
                return file;
            case 2:  // the header damaged or missing
                // Drops 0 to 19 bytes from the front. The header is 19 bytes long, so 19 leaves
                // the entries alone and 0 leaves the file whole. A dictionary without entries
                // still has its header, so the start never lies past the end.
                return file.substr(static_cast<std::size_t>(number(0, 19)));
            case 3:  // no file structure at all
                // The length 4 is given because the alphabet begins with 0x00; without it the
                // string would end there and be empty.
                return bytes(static_cast<std::size_t>(number(0, 3000)),
                             std::string("\0\x01\xff\x20", 4));
            default:
                return file;
        }
    }
};

// What a walk meets in a damaged file cannot be foretold, so this test checks rules that hold for
// any bytes: entries lie end to end, inside the file, and the loop ends.
TEST_F(DamagedFilesTest, DictionaryReadersEndInsideTheFile) {
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const std::string content = damaged(dictionary());
        write("Baza.dat", content);
        auto file = platform::File::open("Baza.dat", platform::File::Mode::read);
        ASSERT_TRUE(file);
        const std::uint64_t size = content.size();

        // The walk by length bytes, from the first entry and from anywhere.
        for (const std::uint64_t from :
             {first_entry_offset, static_cast<std::uint64_t>(number(0, static_cast<int>(size)))}) {
            // A random start mostly lands inside an entry, where text may be taken for length
            // bytes. Either ending is accepted, but what is returned as an entry must still obey
            // the rules below.
            file->seek(from);
            DictionaryEntry entry;
            std::uint64_t expected_start = from;
            EntryRead read;
            while ((read = read_entry(*file, entry)) == EntryRead::entry) {
                ASSERT_EQ(entry.start, expected_start);
                // The 4 stands for two length bytes and two terminators: Kot / Cat takes 3 + 3 + 4
                // = 10 bytes, from 19 to 29.
                ASSERT_EQ(entry.end, entry.start + entry.polish.size() + entry.english.size() + 4);
                ASSERT_LE(entry.end, size);
                ASSERT_LE(entry.polish.size(), 254u);
                // An English word read from a file may be longer than english_word_limit, up to
                // the 254 characters a length byte allows. The copy below therefore has to cut it
                // to its buffer.
                ASSERT_LE(entry.english.size(), 254u);
                char polish[polish_text_limit + 1];
                char english[english_word_limit + 1];
                copy_text(polish, sizeof polish, entry.polish);
                copy_text(english, sizeof english, entry.english);
                // strlen finds a terminator inside the buffer only if copy_text wrote one after
                // cutting.
                ASSERT_LT(std::strlen(english), sizeof english);
                expected_start = entry.end;
            }
            if (read == EntryRead::end_of_file) {
                // Not an exact match, because the walk may begin past the end: a cut file can be
                // shorter than first_entry_offset.
                EXPECT_GE(entry.start, size);
            }
        }

        // The count of 0x00 bytes.
        file->seek(7);
        ZeroCount count;
        std::vector<std::uint64_t> starts;
        while (const auto start = next_entry_start(*file, count)) starts.push_back(*start);
        // The count must have run through the whole file, also when the last 0x00 lies far in
        // front of the end.
        EXPECT_EQ(count.offset, size);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            // A start equal to the size would be an entry without a single byte, so it must not be
            // reported.
            ASSERT_LT(starts[i], size);
            ASSERT_EQ(content[starts[i] - 1], '\0');
            // Behind an even count of 0x00 bytes.
            ASSERT_EQ(std::count(content.begin(),
                                 content.begin() + static_cast<std::ptrdiff_t>(starts[i]), '\0') %
                          2,
                      0);
            if (i > 0) {
                ASSERT_LT(starts[i - 1], starts[i]);
            }
        }

        EXPECT_EQ(file->position(), 7u);
    }
}

TEST_F(DamagedFilesTest, ACutDictionaryGivesTheEntriesInFrontOfTheCut) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const std::string whole = dictionary();
        // The cut never reaches into the 19 bytes of the header, and at whole.size() it removes
        // nothing.
        const auto cut = static_cast<std::uint64_t>(number(19, static_cast<int>(whole.size())));
        write("whole.dat", whole);
        write("cut.dat", whole.substr(0, cut));
        auto whole_file = platform::File::open("whole.dat", platform::File::Mode::read);
        auto cut_file = platform::File::open("cut.dat", platform::File::Mode::read);
        whole_file->seek(first_entry_offset);
        cut_file->seek(first_entry_offset);

        DictionaryEntry entry, original;
        EntryRead read;
        // With the header alone left, the loop below never runs its body, yet the file ends
        // cleanly.
        bool at_an_entry_end = cut == first_entry_offset;
        // Goes on while the original entry lies wholly in front of the cut. With entries at 19 to
        // 29 and 29 to 40, a cut at 29 gives the first and then end_of_file; a cut at 35 gives the
        // first and then damaged.
        while (read_entry(*whole_file, original) == EntryRead::entry && original.end <= cut) {
            ASSERT_EQ(read_entry(*cut_file, entry), EntryRead::entry);
            EXPECT_EQ(entry.polish, original.polish);
            EXPECT_EQ(entry.english, original.english);
            at_an_entry_end = original.end == cut;
        }
        read = read_entry(*cut_file, entry);
        EXPECT_EQ(read, at_an_entry_end ? EntryRead::end_of_file : EntryRead::damaged);
    }
}

TEST_F(DamagedFilesTest, CatalogueReadersTakeAnyBytes) {
    // Line breaks and slashes are repeated to make them come up more often. The s suffix keeps the
    // 0x00 at the end as one of the characters.
    const std::string alphabet = "Moje/a.dt\r\n\r\n//\0"s;
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::string catalogue = bytes(static_cast<std::size_t>(number(0, 1500)), alphabet);
        const auto lines = catalogue_lines(catalogue);
        std::size_t covered = 0;
        for (const auto& line : lines) {
            // Lines come in file order and do not overlap. Gaps between them are allowed, since
            // empty lines are left out of the list.
            ASSERT_LE(covered, line.start);
            ASSERT_LE(line.start + line.text.size(), line.end);
            ASSERT_LE(line.end, catalogue.size());
            ASSERT_EQ(line.text.find('\n'), std::string_view::npos);
            ASSERT_FALSE(line.text.empty());
            covered = line.end;
        }

        // The choice, keeping or removing the line of a random number.
        write("FileList.ini", catalogue);
        // Runs from 0 to one more than the count of lines, so numbers that pick no line come up
        // too.
        const int chosen = number(0, static_cast<int>(lines.size()) + 1);
        const bool remove = number(0, 1) == 1;
        keys(std::to_string(chosen) + test::ENTER + "x");
        std::optional<std::string> path;
        // The transcript keeps growing from round to round, so only what is printed from here on
        // may decide this round.
        const std::size_t printed_before = transcript().size();
        ASSERT_TRUE(run([&] {
            if (remove) {
                delete_user_dictionary();
            } else {
                path = choose_dictionary_to_add_to();
            }
        }));
        // A removal is recognised by the text it prints, a choice by the path it returns.
        const bool result = remove
                                ? transcript().find("Błędy:", printed_before) != std::string::npos
                                : path.has_value();
        const CatalogueLine* line = numbered_line(lines, chosen);
        // A line that names no file in Moje can be removed but never used.
        EXPECT_EQ(result, line != nullptr && (remove || usable_dictionary_path(line->text)));
        if (result) {
            if (!remove) {
                EXPECT_EQ(*path, line->text);
            } else {
                // Exactly the bytes from start to end of the chosen line go; those on both sides
                // must stay as they were, however odd.
                const std::string left =
                    catalogue.substr(0, line->start) + catalogue.substr(line->end);
                if (exists("FileList.ini")) {
                    EXPECT_EQ(read("FileList.ini"), left);
                } else {
                    // The file may be gone after a removal only if the bytes left would hold no
                    // line and number at most 10.
                    EXPECT_TRUE(catalogue_lines(left).empty());
                    EXPECT_LE(left.size(), 10u);
                }
            }
        }
        if (!result || !remove) {
            // A number that picks nothing, and a choice that only returns a path, must leave the
            // catalogue byte for byte as it was.
            EXPECT_EQ(read("FileList.ini"), catalogue);
        }

        // The dictionary choice and an appended line on the same bytes.
        write("FileList.ini", catalogue);
        keys(std::to_string(number(0, 5)) + test::ENTER + "x");
        run([] { choose_dictionary(); });
        append_catalogue_lines({"Moje/a.dat"});
        const std::string after = read("FileList.ini");
        // Holds for both calls: the choice may not alter the file, and the append may only add
        // behind it, even when the last line has no line break. What is added is not checked here.
        EXPECT_EQ(after.substr(0, catalogue.size()), catalogue);
        platform::clear_screen();
    }
}

}  // namespace
