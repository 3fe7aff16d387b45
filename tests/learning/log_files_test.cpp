// The review logs on disk: every log of Nauka/ read a block at a time, in order of their names.
#include "learning/log_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/screen_test.hpp"

namespace {

class LogFilesTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::filesystem::create_directory("Nauka");
    }
};

std::string log_line(std::int64_t time_ms, const std::string& english) {
    return std::to_string(time_ms) + "\tA\ten\t" + english + "\t3\t0\n";
}

// Logs far longer than a block, so that lines cross the ends of blocks; a file that is no log
// is passed over, and a log's line cut short is counted once.
TEST_F(LogFilesTest, EveryLogIsReadWholeInOrderOfItsName) {
    std::string phone(learning::log_first_line);
    std::string laptop(learning::log_first_line);
    constexpr int lines = 30'000;
    for (int i = 0; i < lines; ++i) {
        phone += log_line(i, "Phoneword" + std::to_string(i));
        laptop += log_line(i, "Laptopword" + std::to_string(i));
    }
    ASSERT_GT(phone.size(), 3 * 256 * 1024u);
    write("Nauka/phone.log", phone + "garbage\n" + log_line(lines, "Cut").substr(0, 9));
    write("Nauka/laptop.log", laptop);
    write("Nauka/notes.txt", log_line(0, "Notes"));

    std::vector<std::string> words;
    const learning::LogsRead read = learning::read_logs([&](const learning::AnswerView& review) {
        words.emplace_back(review.english);
        EXPECT_EQ(review.time_ms, static_cast<std::int64_t>(words.size() - 1) % lines);
    });
    ASSERT_EQ(words.size(), 2u * lines);
    EXPECT_EQ(words.front(), "Laptopword0");
    EXPECT_EQ(words[lines - 1], "Laptopword" + std::to_string(lines - 1));
    EXPECT_EQ(words[lines], "Phoneword0");
    EXPECT_EQ(words.back(), "Phoneword" + std::to_string(lines - 1));
    EXPECT_EQ(read.counts.reviews, 2u * lines);
    EXPECT_EQ(read.counts.bad_lines, 1u);
    EXPECT_EQ(read.cut_logs, 1u);
    EXPECT_EQ(read.unreadable, 0u);
}

}  // namespace
