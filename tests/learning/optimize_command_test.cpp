// `trelvik optimize` over a learner's log on disk: the report, the weights file it writes and
// keeps, and what it says when there is too little to fit.
#include "learning/optimize_command.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "learning/fit_fixtures.hpp"
#include "learning/weights_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

std::int64_t on_utc(std::int64_t) {
    return 0;
}

class OptimizeCommand : public test::ScreenTest {
  protected:
    // The learner's answers as this device's log, and dictionary A holding every word.
    void learner(const std::string& name) {
        const learning::History history = test::fit_history(name);
        std::string log = "# trelvik review log, format 1\n";
        for (const auto& answer : history.answers) {
            log += std::to_string(answer.time_ms) + "\tA\ten\t" + history.words[answer.card] +
                   "\t" + std::to_string(static_cast<int>(answer.rating)) + "\t0\n";
        }
        std::filesystem::create_directory("Nauka");
        write("Nauka/laptop.log", log);
        std::vector<test::Entry> entries;
        for (const std::string& word : history.words) entries.push_back({"słowo", word});
        write("Baza.dat", test::dictionary(entries));
        last_answer_ms_ = history.answers.back().time_ms;
    }

    struct Run {
        bool done = false;
        std::string out;
        std::string err;
    };
    Run optimize(std::optional<std::string> dictionary = std::nullopt) {
        std::ostringstream out;
        std::ostringstream err;
        const bool done = learning::optimize({std::move(dictionary)}, now_ms(), on_utc, out, err);
        return {done, out.str(), err.str()};
    }
    std::int64_t now_ms() const { return last_answer_ms_ + 3'600'000; }

  private:
    std::int64_t last_answer_ms_ = 0;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The weights on the first line as the file keeps them (to 4 decimals), the figures, and a
// row for each retention, the one in use (the file's) marked; the file keeps its retention.
TEST_F(OptimizeCommand, FitsTheLogAndKeepsTheWeightsBesideIt) {
    learner("steady");
    write("Nauka/fsrs.txt", "retention = 0.85\n");
    const Run run = optimize();
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.err, "");
    const auto file = learning::read_weights_file();
    ASSERT_EQ(file.state, learning::WeightsFileRead::State::read);
    ASSERT_TRUE(file.choices.fitted.has_value());
    EXPECT_EQ(file.choices.retention, 0.85);
    EXPECT_EQ(file.choices.fitted->answers, 3293U);
    EXPECT_EQ(file.choices.fitted->fitted_ms, now_ms() - now_ms() % 1000);

    const std::vector<std::string> lines = lines_of(run.out);
    ASSERT_EQ(lines.size(), 14U) << run.out;
    std::string weights;
    for (std::size_t i = 0; i < learning::weight_count; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.4f", file.choices.fitted->weights[i]);
        weights += (i > 0 ? ", " : "") + std::string(number);
    }
    EXPECT_EQ(lines[0], weights);
    EXPECT_EQ(lines[1], "Wagi FSRS-6 dopasowane do 2092 powtórek (3293 odpowiedzi).");
    EXPECT_EQ(lines[2], "                     log loss   RMSE(bins)");
    EXPECT_TRUE(lines[3].starts_with("wagi domyślne          0,4693")) << lines[3];
    EXPECT_TRUE(lines[4].starts_with("wagi dopasowane        0,45")) << lines[4];
    EXPECT_EQ(lines[6], "Przez rok, karty dotąd powtarzane (bez nowych):");
    EXPECT_EQ(lines[7], "retencja   powtórek dziennie   zapamiętanych po roku");
    const char* const retentions[] = {"     75%", "     80%", "     85%", "     90%", "     95%"};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(lines[8 + i].starts_with(retentions[i])) << lines[8 + i];
        EXPECT_EQ(lines[8 + i].ends_with("  (teraz)"), i == 2) << lines[8 + i];
    }
    EXPECT_EQ(lines[13], "Zapisano je w Nauka/fsrs.txt.");
}

// Too few reviews leave the defaults and say how many more are needed; a damaged weights file
// is told of and left as it is.
TEST_F(OptimizeCommand, TooFewReviewsLeaveTheDefaultsAndSaySo) {
    write("Baza.dat", test::dictionary({{"kot", "cat"}}));
    std::filesystem::create_directory("Nauka");
    const std::string damaged = "answers = 12\n";
    write("Nauka/fsrs.txt", damaged);
    write("Nauka/laptop.log",
          "# trelvik review log, format 1\n1704067200000\tA\ten\tcat\t3\t0\n"
          "1704153600000\tA\ten\tcat\t3\t0\n1704240000000\tA\ten\tcat\t1\t0\n");
    const Run run = optimize("A");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.out,
              "Za mało powtórek, by dopasować wagi: 2, a potrzeba co najmniej 400 (brakuje "
              "398).\nLiczą się odpowiedzi co najmniej dzień po poprzedniej odpowiedzi na tę "
              "samą kartę.\nZostają wagi domyślne.\n");
    EXPECT_EQ(run.err, "trelvik: Nauka/fsrs.txt jest uszkodzony; zostają wagi domyślne\n");
    EXPECT_EQ(read("Nauka/fsrs.txt"), damaged);
}

// A damaged file is said to be so and written anew, and kept when a later log is too short to
// fit; a dictionary that does not exist is refused before anything is read.
TEST_F(OptimizeCommand, ADamagedFileIsWrittenAnewAndAnUnknownDictionaryRefused) {
    learner("quick");
    write("Nauka/fsrs.txt", "retention = 0.9\nweights = 1\n");
    const Run run = optimize("A");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.err, "trelvik: Nauka/fsrs.txt jest uszkodzony (wiersz 2); zapisuję go od nowa\n");
    const auto file = learning::read_weights_file();
    EXPECT_EQ(file.state, learning::WeightsFileRead::State::read);
    EXPECT_FALSE(file.choices.retention.has_value());

    // Too few reviews later leave the weights of the fit before.
    const std::string kept = read("Nauka/fsrs.txt");
    write("Nauka/laptop.log", "# trelvik review log, format 1\n1704067200000\tA\ten\tw1\t3\t0\n");
    const Run again = optimize("A");
    EXPECT_TRUE(again.out.ends_with("\nZostają wagi dopasowane wcześniej.\n")) << again.out;
    EXPECT_EQ(read("Nauka/fsrs.txt"), kept);

    const Run unknown = optimize("Nieznany");
    EXPECT_FALSE(unknown.done);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "trelvik: nie ma słownika „Nieznany”\n");
}

}  // namespace
