// The scans that look at many bytes at once must count as a look at each byte does.
#include "platform/byte_scan.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::size_t count_one_by_one(const std::string& text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += static_cast<unsigned char>(byte) < 0x20 || static_cast<unsigned char>(byte) > 0x7E;
    }
    return count;
}

// Every byte in every place of texts that end within a block of 64, at its edge and past it.
TEST(CountNotPrintable, CountsEveryByteInEveryPlace) {
    for (const std::size_t length : {1, 15, 16, 17, 63, 64, 65, 127, 128, 130}) {
        for (std::size_t place = 0; place < length; ++place) {
            for (int byte = 0; byte < 256; ++byte) {
                std::string text(length, 'a');
                text[place] = static_cast<char>(byte);
                ASSERT_EQ(platform::count_not_printable(text), count_one_by_one(text))
                    << "byte " << byte << " at " << place << " of " << length;
            }
        }
    }
}

// Long runs of bytes that count, past where a count kept in one byte would run over.
TEST(CountNotPrintable, CountsLongRunsWhole) {
    for (const char byte : {'\n', '\x7F', '\x80', '\xFF'}) {
        for (const std::size_t length : {4'031, 4'032, 4'033, 20'000}) {
            const std::string text(length, byte);
            EXPECT_EQ(platform::count_not_printable(text), length) << static_cast<int>(byte);
        }
    }
    std::string mixed;
    for (int i = 0; i < 100'000; ++i) mixed += static_cast<char>(i * 37);
    EXPECT_EQ(platform::count_not_printable(mixed), count_one_by_one(mixed));
}

}  // namespace
