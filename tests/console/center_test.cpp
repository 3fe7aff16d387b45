/*
 * Checks on the recorded 80-column screen that center() puts half of the free columns, rounded
 * down, in front of a text. The length is counted in bytes, whether or not a byte takes up a
 * column.
 */
#include "console/center.hpp"

#include "platform/cp852.hpp"
#include "support/screen_test.hpp"

namespace {

class CenterTest : public test::ScreenTest {};

// LIMIT MINĄŁ has 11 bytes: (80 - 11) / 2 gives 34. The second text has 13 with its line feed,
// giving 33.
TEST_F(CenterTest, PadsWithHalfOfTheRestOfTheLineCountingEveryByte) {
    const struct {
        const char* text;
        std::size_t blanks;
        const char* shown;
    } cases[] = {
        {"LIMIT MINĄŁ"_cp852, 34, "LIMIT MINĄŁ"},
        // The line end and the control bytes count as characters.
        {"  \x01 DOBRZE \x01\n", 33, "  ☺ DOBRZE ☺"},
        {"ab", 39, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        platform::clear_screen();
        center(c.text);
        EXPECT_EQ(row(0), std::string(c.blanks, ' ') + c.shown);
    }
}

TEST_F(CenterTest, TextOfTheFullWidthGetsNoBlanks) {
    const std::string full(80, 'x');
    const std::string almost(79, 'y');
    center(full.c_str());
    center(("\n" + almost).c_str());
    EXPECT_EQ(row(0), full);
    EXPECT_EQ(row(1), almost);
}

}  // namespace
