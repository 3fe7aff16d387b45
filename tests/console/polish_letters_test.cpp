#include "console/polish_letters.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp852.hpp"

namespace {

// The nine pairs of Polish letters in code page 852, written out byte by byte.
struct Pair {
    unsigned char capital;
    unsigned char small;
};
constexpr Pair polish_pairs[] = {
    {0xA4, 0xA5},  // Ą ą
    {0x8F, 0x86},  // Ć ć
    {0xA8, 0xA9},  // Ę ę
    {0x9D, 0x88},  // Ł ł
    {0xE3, 0xE4},  // Ń ń
    {0xE0, 0xA2},  // Ó ó
    {0x97, 0x98},  // Ś ś
    {0x8D, 0xAB},  // Ź ź
    {0xBD, 0xBE},  // Ż ż
};

bool is_polish_capital(unsigned char byte) {
    for (const Pair& pair : polish_pairs) {
        if (pair.capital == byte) return true;
    }
    return false;
}

bool is_polish_small(unsigned char byte) {
    for (const Pair& pair : polish_pairs) {
        if (pair.small == byte) return true;
    }
    return false;
}

unsigned char upper(unsigned char byte) {
    if (byte >= 'a' && byte <= 'z') return static_cast<unsigned char>(byte - 32);
    for (const Pair& pair : polish_pairs) {
        if (pair.small == byte) return pair.capital;
    }
    return byte;
}

unsigned char lower(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 32);
    for (const Pair& pair : polish_pairs) {
        if (pair.capital == byte) return pair.small;
    }
    return byte;
}

struct Outcome {
    unsigned char byte;
    bool result;
};

Outcome konwersja(unsigned char byte, bool convert, bool digits_only, bool to_lower) {
    char chr = static_cast<char>(byte);
    const bool result = Konwersja(&chr, convert, digits_only, to_lower);
    return {static_cast<unsigned char>(chr), result};
}

TEST(PolishLettersTest, TheTableHoldsTheLettersOfTheCodePage) {
    std::string letters;
    for (const Pair& pair : polish_pairs) {
        letters += static_cast<char>(pair.capital);
        letters += static_cast<char>(pair.small);
    }
    EXPECT_EQ(letters, "ĄąĆćĘęŁłŃńÓóŚśŹźŻż"_cp852);
}

TEST(PolishLettersTest, EveryByteInEveryMode) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        SCOPED_TRACE("byte " + std::to_string(value));

        const bool letter = is_polish_capital(byte) || is_polish_small(byte);
        const Outcome filter = konwersja(byte, false, false, false);
        EXPECT_EQ(filter.byte, byte);
        EXPECT_EQ(filter.result, !((byte >= 32 && byte <= 126) || letter));

        const Outcome digit = konwersja(byte, false, true, false);
        EXPECT_EQ(digit.byte, byte);
        EXPECT_EQ(digit.result, !(byte >= '0' && byte <= '9'));

        // A conversion answers false for a letter it converted.
        const Outcome to_upper = konwersja(byte, true, false, false);
        EXPECT_EQ(to_upper.byte, upper(byte));
        EXPECT_EQ(to_upper.result, upper(byte) == byte);

        const Outcome to_lower = konwersja(byte, false, false, true);
        EXPECT_EQ(to_lower.byte, lower(byte));
        EXPECT_EQ(to_lower.result, lower(byte) == byte);

        char text[] = {static_cast<char>(byte), 'x', '\0'};
        const bool capital = (byte >= 'A' && byte <= 'Z') || is_polish_capital(byte);
        EXPECT_EQ(big_space(text), !capital);
    }
}

TEST(PolishLettersTest, TheFirstFlagSetChoosesTheMode) {
    const struct {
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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.byte) + " " + std::to_string(c.convert) +
                     std::to_string(c.digits_only) + std::to_string(c.to_lower));
        const Outcome got =
            konwersja(static_cast<unsigned char>(c.byte), c.convert, c.digits_only, c.to_lower);
        EXPECT_EQ(got.byte, c.expected.byte);
        EXPECT_EQ(got.result, c.expected.result);
    }
}

TEST(PolishLettersTest, EmptyTextDoesNotBeginWithACapital) {
    char empty[] = "";
    EXPECT_TRUE(big_space(empty));
}

}  // namespace
