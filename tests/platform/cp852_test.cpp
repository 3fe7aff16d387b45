#include "platform/cp852.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Cp852, LiteralsBecomeCodePage852AtCompileTime) {
    static constexpr const char* text = "Zażółć gęślą jaźń ŁÓDŹ ═"_cp852;
    const std::string expected =
        "Za\xBE\xA2\x88\x86 g\xA9\x98l\xA5 ja\xAB\xE4 \x9D\xE0\x44\x8D \xCD";
    EXPECT_EQ(std::string(text), expected);
    // The odd letters of some of the program's texts are letters of the code page too.
    EXPECT_EQ(std::string("siŕ przywróÖić"_cp852), "si\xEA przywr\xA2\x99i\x86");
}

TEST(Cp852, EveryByteFrom128UpRoundTripsThroughUtf8) {
    for (int byte = 0x80; byte < 0x100; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(platform::cp852_from_utf8(platform::utf8_from_cp852(one)), one) << byte;
    }
}

TEST(Cp852, ControlBytesShowAsTheConsolesSigns) {
    EXPECT_EQ(platform::utf8_from_cp852("\x01\x10\x11\xCD"), "☺►◄═");
}

TEST(Cp852, CharactersOutsideTheCodePageAreDropped) {
    EXPECT_EQ(platform::cp852_from_utf8("a€ż😀"), "a\xBE");
    EXPECT_EQ(platform::cp852_from_utf8("\xc0\xaf/"), "/");  // an overlong '/' is not a '/'
}

}  // namespace
