// Comparing typed answers letter by letter: what counts as almost right, and which letters are
// shown as wrong.
#include "learning/grading.hpp"

#include <gtest/gtest.h>

#include "platform/cp852.hpp"

namespace {

using platform::cp852_from_utf8;

TEST(Grading, PolishLettersLoseTheirMarksByTable) {
    EXPECT_EQ(learning::without_marks(cp852_from_utf8("Zażółć gęślą jaźń ŁĄKA ŻŹ")),
              "Zazolc gesla jazn LAKA ZZ");
}

TEST(Grading, AlmostRightAnswers) {
    const struct {
        const char* typed;
        const char* accepted;
        bool almost;
    } cases[] = {
        {"Zolw", "Żółw", true},                     // marks left out
        {"ZOLW", "Żółw", true},                     // and case, which never counts here
        {"Zółw", "Żółw", true},                     // one mark left out
        {"kon", "Koń", true},                       // marks, in a short word too
        {"Kot", "Kto", false},                      // a slip, but in an answer under 4 letters
        {"Piesy", "Pies", true},                    // a letter added
        {"Pes", "Pies", true},                      // a letter left out
        {"Ksiazki", "Książka", true},               // marks and a letter
        {"Pise", "Pies", true},                     // neighbours swapped
        {"Psie", "Pies", false},                    // two edits in a short word
        {"Kotek", "Kotki", false},                  // two edits in a short word
        {"Odpowiedzalny", "Odpowiedzialny", true},  // long: one left out
        {"Odpowiedzalnx", "Odpowiedzialny", true},  // long: two edits allowed
        {"Odpowedzalnx", "Odpowiedzialny", false},  // but not three
        {"Samochód", "Samochód", true},             // the same
        {"Rower", "Samochód", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.accepted);
        EXPECT_EQ(learning::almost(cp852_from_utf8(c.typed), cp852_from_utf8(c.accepted)),
                  c.almost);
    }
}

TEST(Grading, TheKindOfSlip) {
    EXPECT_TRUE(learning::marks_left_out(cp852_from_utf8("ISC"), cp852_from_utf8("Iść")));
    EXPECT_FALSE(learning::marks_left_out(cp852_from_utf8("Isc"), cp852_from_utf8("Iść się")));
    EXPECT_FALSE(learning::marks_left_out(cp852_from_utf8("Piesy"), cp852_from_utf8("Pies")));
    EXPECT_TRUE(learning::slip_of_letters(cp852_from_utf8("Piesy"), cp852_from_utf8("Pies")));
}

TEST(Grading, EditDistanceCountsASwapOfNeighboursAsOneEdit) {
    const struct {
        const char* a;
        const char* b;
        std::size_t distance;
    } cases[] = {
        {"", "", 0},         {"", "abc", 3},    {"abc", "", 3},
        {"abc", "abc", 0},   {"ABC", "abc", 0}, {"abc", "acb", 1},
        {"abcd", "badc", 2}, {"ca", "abc", 3},  {"kitten", "sitting", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(learning::edit_distance(c.a, c.b), c.distance);
    }
}

TEST(Grading, TheLettersThatDifferAreThoseOfTheCorrectForm) {
    const struct {
        const char* typed;
        const char* accepted;
        std::vector<bool> marked;
    } cases[] = {
        {"Zolw", "Żółw", {true, true, true, false}},
        {"Pise", "Pies", {false, false, true, true}},
        {"Pis", "Pies", {false, false, true, false}},
        {"Piess", "Pies", {false, false, false, true}},
        {"Xies", "Pies", {true, false, false, false}},
        {"Pies", "Pies", {false, false, false, false}},
        {"", "Ab", {true, true}},
        {"Ab", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " / " + c.accepted);
        EXPECT_EQ(
            learning::differing_letters(cp852_from_utf8(c.typed), cp852_from_utf8(c.accepted)),
            c.marked);
    }
}

}  // namespace
