/*
 * Checks the letter functions against plain lists of code page 852 bytes. Class tests and
 * conversions are run over all 256 byte values, so a byte wrongly taken in or changed shows up as
 * well as one left out. The lists `capitals` and `smalls` supply both the members and the
 * conversion pairs, and a test of their raw Polish bytes keeps the lists themselves honest.
 */
#include "console/letters.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/cp852.hpp"

namespace {

// The letters of each case, a capital and its small letter at the same place.
const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ"_cp852;
// The order matters: A to Z fill places 0 to 25 and the Polish letters start at 26, one byte each,
// and the substr() calls below cut there.
const std::string smalls = "abcdefghijklmnopqrstuvwxyząćęłńóśźż"_cp852;

// Every byte from 32 to 126.
std::string printable_ascii() {
    std::string bytes;
    for (char c = ' '; c <= '~'; ++c) bytes += c;
    return bytes;
}

// The byte is cast back to char because the string holds char, where values above 127 may be
// negative.
bool holds(const std::string& bytes, unsigned char byte) {
    return bytes.find(static_cast<char>(byte)) != std::string::npos;
}

TEST(LettersTest, ThePolishLettersAreThoseOfTheCodePage) {
    // Raw byte values, so that a fault in the _cp852 conversion cannot hide by changing the
    // expected and the tested text alike.
    EXPECT_EQ(capitals.substr(26), "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD");
    EXPECT_EQ(smalls.substr(26), "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE");
}

TEST(LettersTest, EveryByteInEveryClass) {
    const struct {
        const char* name;
        std::function<bool(char)> is_member;
        std::string members;
    } classes[] = {
        {"typeable", is_typeable, printable_ascii() + capitals + smalls},
        {"digit", is_digit, "0123456789"},
        {"capital", is_capital, capitals},
    };
    for (const auto& letters : classes) {
        // An int counter, since an unsigned char would wrap from 255 to 0 and the loop would not
        // end.
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            SCOPED_TRACE(std::string(letters.name) + ", byte " + std::to_string(value));
            EXPECT_EQ(letters.is_member(static_cast<char>(byte)), holds(letters.members, byte));
        }
    }
}

TEST(LettersTest, EveryByteInEveryConversion) {
    const struct {
        const char* name;
        std::function<char(char)> convert;
        std::string from, to;  // what is converted, byte for byte; every other byte stays
    } conversions[] = {
        {"capital", capital_letter, smalls, capitals},
        {"small", small_letter, capitals, smalls},
        {"capital A to Z", capital_ascii_letter, smalls.substr(0, 26), capitals.substr(0, 26)},
        {"small A to Z", small_ascii_letter, capitals.substr(0, 26), smalls.substr(0, 26)},
        {"without marks", without_mark, "ĄĆĘŁŃÓŚŹŻąćęłńóśźż"_cp852, "ACELNOSZZacelnoszz"},
    };
    for (const auto& conversion : conversions) {
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            SCOPED_TRACE(std::string(conversion.name) + ", byte " + std::to_string(value));
            // The place in `from` is also the place in `to`: with "capital", c is found at 2 and
            // must become the C at 2. A byte that is not found must come back unchanged.
            const std::size_t converted = conversion.from.find(static_cast<char>(byte));
            const auto expected = converted == std::string::npos
                                      ? byte
                                      : static_cast<unsigned char>(conversion.to[converted]);
            EXPECT_EQ(static_cast<unsigned char>(conversion.convert(static_cast<char>(byte))),
                      expected);
        }
    }
}

TEST(LettersTest, TextsFoldToSmallLettersAndLettersCompareWithoutCase) {
    EXPECT_EQ(small_letters("KOŃ Żółw ĄĆĘŁŃÓŚŹŻ-9"_cp852), "koń żółw ąćęłńóśźż-9"_cp852);
    EXPECT_TRUE(same_letter('Q', 'q'));
    EXPECT_TRUE(same_letter("Ź"_cp852[0], "ź"_cp852[0]));
    // Folding case leaves the marks alone: ź and ż stay different letters, and so do ł and l.
    EXPECT_FALSE(same_letter("ź"_cp852[0], "ż"_cp852[0]));
    EXPECT_FALSE(same_letter("ł"_cp852[0], 'l'));
}

}  // namespace
