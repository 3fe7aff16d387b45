/*
 * Checks a model of a console window that takes CP852 bytes one at a time, or runs of glyphs at
 * once, and keeps rows, cursor, colour and bell count. The tests print text and read the rows
 * back, mostly on the default window, which they count on being 80 columns wide. A full row leaves
 * its wrap pending until the next glyph, and several expected rows depend on that.
 */
#include "platform/screen_model.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.hpp"

namespace {

// char may be signed, and CP852 letters lie above 0x7F; the cast keeps them between 128 and 255.
void print(platform::ScreenModel& model, std::string_view text) {
    for (const char byte : text) model.put(static_cast<unsigned char>(byte));
}

TEST(ScreenModel, BackspaceLetsTheNextCharacterOverwrite) {
    platform::ScreenModel model;
    // The blank stands at column 12; the backspace returns the cursor to it and E takes its place.
    print(model, "NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA\n"_cp852);
    EXPECT_EQ(platform::utf8_from_cp852(model.row(0)), "NIE STWORZYŁEŚ ŻADNEGO SŁOWNIKA");
    print(model, "\bx");  // at the start of a line "\b" stays there
    EXPECT_EQ(model.row(1), "x");
}

TEST(ScreenModel, BellPrintsNothingAndLeavesTheCursor) {
    platform::ScreenModel model;
    print(model, "ab\a\ac");
    EXPECT_EQ(model.row(0), "abc");
    EXPECT_EQ(model.bells(), 2);
}

TEST(ScreenModel, TabsStopEveryEightColumnsAndAtTheLastOne) {
    platform::ScreenModel model;
    // From column 2 the first tab goes to 8; after c the next two go to 16 and 24, where d lands.
    print(model, "ab\tc\t\td");
    EXPECT_EQ(model.row(0), "ab      c               d");
    // The cursor is at 25, so 50 more characters bring it to 75. The next stop would be 80, past
    // the row, so the first tab ends at column 79 and the second stays there.
    print(model, std::string(75 - 25, 'x') + "\t\tz");
    EXPECT_EQ(model.row(0).size(), 80u);
    EXPECT_EQ(model.row(0).back(), 'z');
}

TEST(ScreenModel, ALineWrapsOnlyWhenTheNextCharacterComes) {
    platform::ScreenModel model;
    print(model, std::string(80, '=') + "\n" + "next");
    EXPECT_EQ(model.row(1), "next");  // the line end after a full row adds no empty row
    print(model, "\n" + std::string(80, '-') + "wrapped");
    EXPECT_EQ(model.row(3), "wrapped");
}

TEST(ScreenModel, ScrollsAtTheBottom) {
    platform::ScreenModel model(80, 5);
    for (int i = 1; i <= 7; ++i) print(model, "line " + std::to_string(i) + "\n");
    EXPECT_EQ(model.row(0), "line 4");
    EXPECT_EQ(model.row(3), "line 7");
    EXPECT_EQ(model.cursor_row(), 4);
}

TEST(ScreenModel, ClearEmptiesTheWindowButNotTheTranscriptOrColour) {
    platform::ScreenModel model;
    model.keep_transcript(true);
    model.set_colour(platform::Colour::red);
    print(model, "one\ntwo");
    model.clear();
    EXPECT_EQ(model.row(0), "");
    EXPECT_EQ(model.cursor_row(), 0);
    EXPECT_EQ(model.cursor_column(), 0);
    EXPECT_EQ(model.colour(), platform::Colour::red);
    EXPECT_EQ(model.transcript(), "one\ntwo");
}

TEST(ScreenModel, ResizeKeepsTheRowsNearTheCursor) {
    platform::ScreenModel model(80, 10);
    for (int i = 0; i < 8; ++i) print(model, std::to_string(i) + "\n");
    // The cursor is on row 8 and must fit into four rows, so the top five rows go and it comes to
    // rest on row 3.
    model.resize(40, 4);
    EXPECT_EQ(model.row(0), "5");
    EXPECT_EQ(model.row(2), "7");
    EXPECT_EQ(model.cursor_row(), 3);
    print(model, std::string(41, 'y'));
    EXPECT_EQ(model.row(3), "y");  // now wraps at 40
}

// Runs of glyphs go in as put() would put them one by one: the same rows, cursor and pending
// wrap, through wraps, scrolling, control bytes and a resize after the rows went round.
TEST(ScreenModel, RunsOfGlyphsLeaveTheWindowAsSingleBytesDo) {
    const std::string texts[] = {
        "Pies\nKot",
        std::string(80, 'a') + "b\tc" + std::string(200, '\xCD'),
        std::string(79, 'x') + "\b\by" + std::string(3, 'z') +
            "\r\a\x01\x10\x11"
            "end",
        std::string(80, '=') + "\b" + std::string(85, '-') + "\n\n",
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 20));
        platform::ScreenModel single(80, 5);
        platform::ScreenModel runs(80, 5);
        // With no clear in between, each round starts from the cursor and pending wrap the last
        // one left, and the five rows scroll.
        for (int round = 0; round < 7; ++round) {
            for (const char byte : text) single.put(static_cast<unsigned char>(byte));
            std::string_view rest = text;
            while (!rest.empty()) {
                // Zero means that no run starts at the front byte; put() then takes that one byte,
                // so the loop moves on.
                const std::size_t put = runs.put_glyphs(rest);
                if (put == 0) {
                    runs.put(static_cast<unsigned char>(rest.front()));
                    rest.remove_prefix(1);
                }
                rest.remove_prefix(put);
            }
            ASSERT_EQ(runs.cursor_row(), single.cursor_row());
            ASSERT_EQ(runs.cursor_column(), single.cursor_column());
            ASSERT_EQ(runs.wrap_pending(), single.wrap_pending());
            for (int row = 0; row < 5; ++row) ASSERT_EQ(runs.row(row), single.row(row)) << row;
        }
        runs.resize(40, 3);
        single.resize(40, 3);
        for (int row = 0; row < 3; ++row) EXPECT_EQ(runs.row(row), single.row(row)) << row;
    }
}

TEST(ScreenModel, KeepsNoTranscriptUnlessAsked) {
    platform::ScreenModel model;
    for (int i = 0; i < 1000; ++i) model.put('x');
    EXPECT_EQ(model.transcript(), "");
}

}  // namespace
