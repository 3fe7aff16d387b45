/*
 * Checks Konwersja(), which may change a byte in place and also returns a flag, and big_space(),
 * which looks at the start of a text. The flag runs against intuition: false means that the byte
 * belongs to the class of the mode. Every mode is run over all 256 bytes against lists of code
 * page 852 letters, then the form with three flags is checked for which flag wins.
 */
#include "console/polish_letters.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.hpp"

namespace {

// The letters of each case, a capital and its small letter at the same place.
const std::string capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ"_cp852;
// The n-th letter here pairs with the n-th of `capitals`; the modes below convert by that place.
const std::string small_letters = "abcdefghijklmnopqrstuvwxyząćęłńóśźż"_cp852;

// Every byte from 32 to 126.
std::string printable_ascii() {
    std::string bytes;
    for (char c = ' '; c <= '~'; ++c) bytes += c;
    return bytes;
}

bool holds(const std::string& bytes, unsigned char byte) {
    return bytes.find(static_cast<char>(byte)) != std::string::npos;
}

// Both results of one call, the byte as it was left and the flag, so that they can be compared
// together.
struct Outcome {
    unsigned char byte;
    bool result;
};

// Works on a copy, since Konwersja() writes through the pointer.
Outcome konwersja(unsigned char byte, LetterMode mode) {
    char chr = static_cast<char>(byte);
    const bool result = Konwersja(&chr, mode);
    return {static_cast<unsigned char>(chr), result};
}

TEST(PolishLettersTest, ThePolishLettersAreThoseOfTheCodePage) {
    EXPECT_EQ(capitals.substr(26), "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD");
    EXPECT_EQ(small_letters.substr(26), "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE");
}

TEST(PolishLettersTest, EveryByteInEveryMode) {
    const struct {
        const char* name;
        LetterMode mode;
        // For the two converting modes these are the letters that get converted: to_upper answers
        // false for a, which becomes A, and true for A, which stays.
        std::string members;   // the bytes of the mode's class, which answer false
        std::string from, to;  // what the mode converts, byte for byte; every other byte stays
    } modes[] = {
        {"filter", LetterMode::filter, printable_ascii() + capitals + small_letters, "", ""},
        {"digit test", LetterMode::digit_test, "0123456789", "", ""},
        {"to upper", LetterMode::to_upper, small_letters, small_letters, capitals},
        {"to lower", LetterMode::to_lower, capitals, capitals, small_letters},
    };
    for (const auto& mode : modes) {
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            SCOPED_TRACE(std::string(mode.name) + ", byte " + std::to_string(value));
            // The filter and the digit test have an empty `from`, so nothing is found and every
            // byte must stay as it is.
            const std::size_t converted = mode.from.find(static_cast<char>(byte));
            const auto expected = converted == std::string::npos
                                      ? byte
                                      : static_cast<unsigned char>(mode.to[converted]);
            const Outcome got = konwersja(byte, mode.mode);
            EXPECT_EQ(got.byte, expected);
            // Negated because a member of the class answers false.
            EXPECT_EQ(got.result, !holds(mode.members, byte));
        }
    }
}

TEST(PolishLettersTest, TheFirstFlagSetChoosesTheMode) {
    const struct {
        // In the order in which the call below passes them; swapping two would test another mode
        // without an error from the compiler.
        bool convert, digits_only, to_lower;
        char byte;
        Outcome expected;
    } cases[] = {
        // to_lower wins over both other flags.
        {true, true, true, 'A', {'a', false}},
        {true, true, true, 'a', {'a', true}},
        {false, true, true, '5', {'5', true}},
        // The digit test wins over convert: nothing is converted.
        {true, true, false, 'a', {'a', true}},
        {true, true, false, '7', {'7', false}},
        // convert alone converts to capitals.
        {true, false, false, 'a', {'A', false}},
        {true, false, false, 'A', {'A', true}},
        // No flag: the filter.
        {false, false, false, 'a', {'a', false}},
        {false, false, false, '\x7F', {'\x7F', true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.byte) + " " + std::to_string(c.convert) +
                     std::to_string(c.digits_only) + std::to_string(c.to_lower));
        char chr = c.byte;
        // The flags are tried in the order to_lower, digits_only, convert. With all three set, A
        // becomes a and the answer is false.
        const bool result = Konwersja(&chr, c.convert, c.digits_only, c.to_lower);
        EXPECT_EQ(static_cast<unsigned char>(chr), c.expected.byte);
        EXPECT_EQ(result, c.expected.result);
    }
}

TEST(PolishLettersTest, OnlyACapitalBeginsATextWithACapital) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        SCOPED_TRACE("byte " + std::to_string(value));
        char text[] = {static_cast<char>(byte), 'x', '\0'};
        // big_space() is true when the text does not begin with a capital, so the list is negated
        // here as well.
        EXPECT_EQ(big_space(text), !holds(capitals, byte));
    }
    // An empty text has only its zero byte to look at, which is no capital, so the answer is true.
    char empty[] = "";
    EXPECT_TRUE(big_space(empty));
}

}  // namespace
