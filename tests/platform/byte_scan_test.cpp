// The byte scans answer as their plain loops do, and the plain loops answer right: every byte
// value in every place of runs that end within, at and past the widths a scan may take at
// once, and long runs.
#include "platform/byte_scan.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// The answers here are worked out by hand, because the other tests take the plain loops as their
// measure and could not see an error that both shared.
TEST(ByteScan, ThePlainLoopsAnswerEachQuestion) {
    EXPECT_EQ(platform::plain::printable_ascii_prefix(""), 0u);
    EXPECT_EQ(platform::plain::printable_ascii_prefix("Cat | Ok"), 8u);
    EXPECT_EQ(platform::plain::printable_ascii_prefix("Cat\n"), 3u);
    // The printable range runs from the space, 0x20, to the tilde, 0x7E; the bytes on either side,
    // 0x1F and 0x7F, end the prefix.
    EXPECT_EQ(platform::plain::printable_ascii_prefix(" ~\x7F"), 2u);
    EXPECT_EQ(platform::plain::printable_ascii_prefix("\x1F "), 0u);
    EXPECT_EQ(platform::plain::printable_ascii_prefix("Za\xBE"), 2u);

    EXPECT_EQ(platform::plain::count_byte("", '\0'), 0u);
    // The s suffix keeps the length of 4; a plain literal would end at its first NUL and count as
    // empty.
    EXPECT_EQ(platform::plain::count_byte("\0a\0\0"s, '\0'), 3u);
    EXPECT_EQ(platform::plain::count_byte("\xFF\xFE\xFF", '\xFF'), 2u);

    std::uint64_t nth = 2;
    EXPECT_EQ(platform::plain::find_nth("a\0b\0c"s, '\0', nth), 3u);
    EXPECT_EQ(nth, 0u);
    // Only two of the five wanted NULs exist, so the result is the text's size, 5, and nth keeps
    // the 3 still to be found.
    nth = 5;
    EXPECT_EQ(platform::plain::find_nth("a\0b\0c"s, '\0', nth), 5u);
    EXPECT_EQ(nth, 3u);
}

// `text` looked at by every scan and its plain loop.
void expect_as_plain(const std::string& text) {
    ASSERT_EQ(platform::printable_ascii_prefix(text),
              platform::plain::printable_ascii_prefix(text));
    for (const char byte : {'\0', '\n', '\xFF'}) {
        ASSERT_EQ(platform::count_byte(text, byte), platform::plain::count_byte(text, byte));
        for (const std::uint64_t nth : {1, 2, 17, 200, 100'000}) {
            // find_nth counts its argument down, so each call needs its own copy, and what is left
            // is compared as well.
            std::uint64_t left = nth;
            std::uint64_t plain_left = nth;
            ASSERT_EQ(platform::find_nth(text, byte, left),
                      platform::plain::find_nth(text, byte, plain_left));
            ASSERT_EQ(left, plain_left);
        }
    }
}

TEST(ByteScan, EveryByteInEveryPlaceIsSeenAsThePlainLoopSeesIt) {
    for (const std::size_t length : {1, 15, 16, 17, 63, 64, 65, 130}) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'a');
                text[place] = static_cast<char>(byte);
                SCOPED_TRACE(testing::Message()
                             << "byte " << byte << " at " << place << " of " << length);
                expect_as_plain(text);
            }
        }
    }
}

TEST(ByteScan, LongAndMixedRunsAreSeenAsThePlainLoopSeesThem) {
    for (const char byte : {'\0', '\n', 'a', '\x7F', '\xFF'}) {
        for (const std::size_t length : {4'031, 4'032, 4'033, 20'000}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(byte) << " x " << length);
            expect_as_plain(std::string(length, byte));
        }
    }
    // A fixed seed gives the same texts on each run, so a failing round can be repeated.
    std::mt19937 random{20261216};
    for (int round = 0; round < 200; ++round) {
        std::string text(static_cast<std::size_t>(random() % 3000), 'a');
        for (char& byte : text) {
            // Of the eight draws, 0 gives a NUL, 1 a byte of any value, and the other six an x, so
            // the matches are sparse and fall at irregular distances.
            const auto draw = random() % 8;
            byte = draw == 0 ? '\0' : draw == 1 ? static_cast<char>(random()) : 'x';
        }
        SCOPED_TRACE(round);
        expect_as_plain(text);
    }
}

}  // namespace
