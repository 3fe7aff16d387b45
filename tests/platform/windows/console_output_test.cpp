/*
 * Checks that split_output() cuts console output into pieces in their order, text apart from
 * escape sequences. Sequences it knows get a kind and their numbers; others, and ones cut short by
 * the end of the output, come back whole as Kind::other.
 */
#include "platform/windows/console_output.hpp"

#include <gtest/gtest.h>

namespace {

using platform::OutputPiece;
using Kind = OutputPiece::Kind;

TEST(ConsoleOutput, SplitsTextFromTheConsolesSequences) {
    const auto pieces = platform::split_output(
        "\x1b[H\x1b[2Jab\xc5\xbc\r\n\x1b[0;91m\x1b[12;40H\x1b[K\x1b[3C\x1b[0m"
        "\x1b]2;Trelvik \xe2\x96\xba Opcje\x1b\\x\a");
    // text is the sequence itself, except for a title, which keeps only the words between its
    // opening and its end. A colour's number is the last one given: 0;91 gives 91.
    const struct {
        Kind kind;
        std::string text;
        int number;
        int column;
    } expected[] = {
        {Kind::home, "\x1b[H", 0, 0},
        {Kind::clear_window, "\x1b[2J", 0, 0},
        {Kind::text, "ab\xc5\xbc\r\n", 0, 0},
        {Kind::colour, "\x1b[0;91m", 91, 0},
        {Kind::move_to, "\x1b[12;40H", 12, 40},
        {Kind::clear_line, "\x1b[K", 0, 0},
        {Kind::forward, "\x1b[3C", 3, 0},
        {Kind::colour, "\x1b[0m", 0, 0},
        {Kind::title, "Trelvik \xe2\x96\xba Opcje", 0, 0},
        {Kind::text, "x\a", 0, 0},
    };
    ASSERT_EQ(pieces.size(), std::size(expected));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pieces[i].kind, expected[i].kind);
        EXPECT_EQ(pieces[i].text, expected[i].text);
        EXPECT_EQ(pieces[i].number, expected[i].number);
        // Other kinds have no column to check; their 0 in the table only fills the place.
        if (expected[i].kind == Kind::move_to) {
            EXPECT_EQ(pieces[i].column, expected[i].column);
        }
    }
}

TEST(ConsoleOutput, OtherAndUnfinishedSequencesAreKeptWhole) {
    auto pieces = platform::split_output("a\x1b[22;0tb\x1b[12");
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[1].kind, Kind::other);
    EXPECT_EQ(pieces[1].text, "\x1b[22;0t");
    EXPECT_EQ(pieces[2].text, "b");
    EXPECT_EQ(pieces[3].kind, Kind::other);
    EXPECT_EQ(pieces[3].text, "\x1b[12");

    // Without its closing sequence a title is not taken for one.
    pieces = platform::split_output("\x1b]2;no end");
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].kind, Kind::other);
    EXPECT_TRUE(platform::split_output("").empty());
}

}  // namespace
