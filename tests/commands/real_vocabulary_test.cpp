// The real English-Polish vocabulary: Debian's dict-freedict-eng-pol imported into the main
// dictionary, checked, and asked in a quiz in the built program.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "commands/entry_cells.hpp"
#include "console/meanings.hpp"
#include "console/plural.hpp"
#include "learning/cards.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "shell/companion_commands.hpp"
#include "storage/common_words.hpp"
#include "storage/dictionary_file.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

const char* const freedict_index = "/usr/share/dictd/freedict-eng-pol.index";

class RealVocabulary : public test::ScreenTest {
  protected:
    void SetUp() override {
        test::ScreenTest::SetUp();
        if (!std::filesystem::exists(freedict_index)) {
            GTEST_SKIP() << "Debian's dict-freedict-eng-pol is not installed (.ci/run installs it)";
        }
#ifndef TRELVIK_HAVE_ZLIB
        GTEST_SKIP() << "built without zlib, so the dictionary's .dict.dz cannot be read";
#endif
    }

    static int command(const std::string& name, const std::vector<std::string>& args,
                       std::string* out = nullptr) {
        std::ostringstream output;
        std::ostringstream errors;
        const int status = run_companion_command(name, args, output, errors).value_or(-1);
        EXPECT_EQ(errors.str(), "");
        if (out) *out = output.str();
        return status;
    }

    // The meanings of the entry whose English word is `english` (code page 852).
    static std::vector<std::string> meanings_of(const std::vector<DictionaryEntry>& entries,
                                                const std::string& english) {
        for (const auto& entry : entries) {
            if (entry.english == english) return ::meanings_of(entry.polish);
        }
        return {};
    }
};

std::vector<DictionaryEntry> entries_of(const std::string& path) {
    std::vector<DictionaryEntry> entries;
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return entries;
    file->seek(first_entry_offset);
    DictionaryEntry entry;
    while (read_entry(*file, entry) == EntryRead::entry) entries.push_back(entry);
    return entries;
}

TEST_F(RealVocabulary, ImportsFifteenThousandSoundEntriesAndAQuizAsksThem) {
    std::string summary;
    ASSERT_EQ(command("import", {freedict_index, "A"}, &summary), 0);
    const auto entries = entries_of("Baza.dat");
    EXPECT_GE(entries.size(), 15000u);
    const std::string imported_part =
        "Zaimportowano " + polish_count(entries.size(), "wpis", "wpisy", "wpisów") + ", pominięto ";
    ASSERT_EQ(summary.substr(0, imported_part.size()), imported_part);
    const std::size_t skipped = std::stoul(summary.substr(imported_part.size()));

    std::string report;
    EXPECT_EQ(command("check", {"A"}, &report), 0);
    EXPECT_EQ(report, "Baza.dat: w porządku, " +
                          polish_count(entries.size(), "wpis", "wpisy", "wpisów") + "\n");

    // A handful of known words, with the meanings a learner would type.
    const auto has = [&](const char* english, const char* meaning) {
        const auto meanings = meanings_of(entries, test::cp852(english));
        return std::find(meanings.begin(), meanings.end(), test::cp852(meaning)) != meanings.end();
    };
    EXPECT_TRUE(has("House", "Dom"));
    EXPECT_TRUE(has("House", "Budynek"));
    EXPECT_TRUE(has("Cat", "Kot"));
    EXPECT_TRUE(has("Dog", "Pies"));
    EXPECT_TRUE(has("Snake", "Wąż"));
    EXPECT_TRUE(has("Make-up", "Makijaż"));
    EXPECT_TRUE(has("Jealousy", "Zazdrość"));

    // The same import again finds every entry present and changes nothing.
    const std::string imported = read("Baza.dat");
    ASSERT_EQ(command("import", {freedict_index, "A"}, &summary), 0);
    EXPECT_EQ(summary, "Zaimportowano 0 wpisów, pominięto " +
                           polish_count(entries.size() + skipped, "wpis", "wpisy", "wpisów") +
                           "\n");
    EXPECT_EQ(read("Baza.dat"), imported);

    // A quiz in file order asks the first entry: its English word is shown and one of its
    // Polish meanings, typed as UTF-8, is judged good.
    std::string settings(17, '\0');
    settings[1] = 1;  // Losownie_po_kolei: in file order
    write("Settings.stg", settings);
    test::PtyProgram program({TRELVIK_PROGRAM}, directory().string());
    ASSERT_TRUE(program.wait_for("4 - Opcje"));
    program.send("3");
    ASSERT_TRUE(program.wait_for("Chcę skorzystać ze słownika nr >> "));
    program.send("a\r");
    ASSERT_TRUE(program.wait_for(test::utf8(entries[0].english) + " = "));
    program.send(test::utf8(::meanings_of(entries[0].polish).front()) + "\r");
    EXPECT_TRUE(program.wait_for("DOBRZE"));
    program.send("\x1b");
    ASSERT_TRUE(program.wait_for("4 - Opcje"));
    program.send("\x1b");
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace

namespace {

// The vocabulary's most common words, as Debian's scowl grades them: what `import --common 20`
// puts in the dictionary of the most important words, and the words a learning session on it
// shows first.
TEST_F(RealVocabulary, TheMostCommonWordsFillTheDictionaryOfTheMostImportantWords) {
    if (!CommonWords::load(common_levels[0])) {
        GTEST_SKIP() << "Debian's scowl is not installed (.ci/run installs it)";
    }
    std::string summary;
    ASSERT_EQ(command("import", {freedict_index, "B", "--common", "20"}, &summary), 0);
    const std::vector<DictionaryEntry> entries = entries_of("Word_Base.dat");
    std::cout << "import --common 20: " << summary;
    EXPECT_GT(entries.size(), 4000u);
    EXPECT_LT(entries.size(), 8000u);
    EXPECT_TRUE(summary.starts_with("Zaimportowano " +
                                    polish_count(entries.size(), "wpis", "wpisy", "wpisów") +
                                    ", pominięto "))
        << summary;
    EXPECT_TRUE(summary.ends_with(" spoza częstych słów\n")) << summary;

    // The first new cards of a session, most common first.
    const auto common = CommonWords::load(70);
    std::size_t next = 0;
    const auto walk = [&]() -> std::optional<learning::EntryWord> {
        if (next == entries.size()) return std::nullopt;
        const DictionaryEntry& entry = entries[next++];
        return learning::EntryWord{entry.start, entry.english};
    };
    const auto made = learning::dictionary_cards(
        learning::History{}, walk, {learning::Direction::polish}, 20, learning::SchedulerSettings{},
        [](std::int64_t) { return std::int64_t{0}; }, {},
        [&](std::string_view english) { return common->level(english).value_or(1000); });
    std::string first;
    for (const auto& card : made.cards) {
        first += platform::utf8_from_cp852(card.english) + " ";
        EXPECT_EQ(common->level(card.english), 10) << card.english;
    }
    std::cout << "the first 20 words a session shows: " << first << "\n";
    ASSERT_EQ(made.cards.size(), 20u);
}

}  // namespace
