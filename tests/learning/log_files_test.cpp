// The review logs on disk: every log of Nauka/ read a block at a time, in order of their names;
// this device's log appended to under its lock.
#include "learning/log_files.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/files.hpp"
#include "platform/lock.hpp"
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

const learning::Answer answer{1765000000000,          "A", learning::Direction::polish, "Dog",
                              learning::Rating::good, 900};

// A log that is not there yet appears whole, its first line and its first answer at once, or
// not at all: a full disk leaves no empty log behind.
TEST_F(LogFilesTest, ANewLogAppearsWholeOrNotAtAll) {
    std::filesystem::remove("Nauka");
    for (const auto failing : {platform::WriteStep::create_temporary,
                               platform::WriteStep::write_temporary, platform::WriteStep::rename}) {
        platform::set_write_fault_hook(
            [failing](platform::WriteStep step, std::string_view) { return step != failing; });
        EXPECT_EQ(learning::save_answer(answer), learning::SaveOutcome::failed);
        platform::set_write_fault_hook(nullptr);
        EXPECT_FALSE(exists(learning::own_log_path()));
        EXPECT_TRUE(std::filesystem::is_empty("Nauka"));
    }
    EXPECT_EQ(learning::save_answer(answer), learning::SaveOutcome::saved);
    EXPECT_EQ(read(learning::own_log_path()),
              std::string(learning::log_first_line) + *learning::answer_line(answer));
}

// Another copy holds the log's lock while it writes a line in two parts: the line it has begun
// is not cut off, and this copy's answer goes behind it once it is whole.
TEST_F(LogFilesTest, ALineAnotherCopyIsWritingIsNeverCut) {
    const std::string path = learning::own_log_path();
    const std::string theirs = *learning::answer_line(
        {1764999999000, "A", learning::Direction::english, "Cat", learning::Rating::again, 1200});
    write(path, std::string(learning::log_first_line));
    std::atomic<bool> half_written = false;
    std::thread other_copy([&] {
        platform::WriteLock lock;
        ASSERT_EQ(platform::lock_for_writing(path, lock), platform::LockOutcome::held);
        auto log = platform::File::open(path, platform::File::Mode::append);
        ASSERT_TRUE(log);
        ASSERT_TRUE(log->append(theirs.substr(0, 10)));
        half_written = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(log->append(theirs.substr(10)));
    });
    while (!half_written) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(learning::save_answer(answer), learning::SaveOutcome::saved);
    other_copy.join();
    EXPECT_EQ(read(path),
              std::string(learning::log_first_line) + theirs + *learning::answer_line(answer));
}

// The reader passes over a log that is a link, so no answer is appended through one: it would
// be said saved and never read.
TEST_F(LogFilesTest, NoAnswerGoesThroughALink) {
    write("elsewhere.log", std::string(learning::log_first_line));
    std::error_code error;
    std::filesystem::create_symlink(std::filesystem::absolute("elsewhere.log"),
                                    learning::own_log_path(), error);
    if (error) GTEST_SKIP() << "this system makes no symbolic links here";
    EXPECT_EQ(learning::save_answer(answer), learning::SaveOutcome::link);
    EXPECT_EQ(read("elsewhere.log"), std::string(learning::log_first_line));
    std::uint64_t answers = 0;
    learning::read_logs([&](const learning::AnswerView&) { ++answers; });
    EXPECT_EQ(answers, 0u);
}

TEST_F(LogFilesTest, AnAnswerBefore1970MakesNoLine) {
    learning::Answer early = answer;
    early.time_ms = -1;
    EXPECT_EQ(learning::save_answer(early), learning::SaveOutcome::unstorable);
    EXPECT_FALSE(exists(learning::own_log_path()));
}

}  // namespace
