// `trelvik cards` replays the logs with the scheduler the learner set in Nauka/fsrs.txt: its
// fitted weights and its retention move the due dates, and a damaged file is said and the
// defaults used.
#include "learning/cards_command.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "learning/weights_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

class CardsCommand : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        write("Baza.dat", test::dictionary({{"kot", "cat"}, {"pies", "dog"}}));
        std::filesystem::create_directory("Nauka");
        // cat learnt on one day and recalled on the next two; dog learnt and forgotten.
        write("Nauka/laptop.log",
              "# trelvik review log, format 1\n"
              "1704067200000\tA\ten\tcat\t3\t0\n"
              "1704153600000\tA\ten\tcat\t3\t0\n"
              "1704240000000\tA\ten\tcat\t3\t0\n"
              "1704067200000\tA\tpl\tdog\t3\t0\n"
              "1704153600000\tA\tpl\tdog\t1\t0\n");
    }

    struct Run {
        std::string out;
        std::string err;
    };
    Run cards() {
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_TRUE(learning::list_cards({}, out, err));
        return {out.str(), err.str()};
    }
};

// Weights that make a first Good answer's memory last far longer than the defaults do.
learning::SchedulerChoices fitted_choices() {
    learning::Weights w = learning::default_weights;
    w[2] = 40.0;
    return {learning::FittedWeights{w, 1'704'300'000'000, 5}, std::nullopt};
}

TEST_F(CardsCommand, TheWeightsAndRetentionOfTheFileMoveTheDueDates) {
    const Run defaults = cards();
    ASSERT_EQ(defaults.err, "");
    ASSERT_NE(defaults.out, "");

    const struct {
        const char* name;
        std::string file;
        bool moved;
        std::string err;
    } cases[] = {
        {"fitted weights", learning::weights_file_text(fitted_choices()), true, ""},
        {"a retention alone", "retention = 0.75\n", true, ""},
        {"comments only", "# trelvik FSRS-6 settings, format 1\n", false, ""},
        {"a damaged file", "weights = 1, 2\n", false,
         "trelvik: Nauka/fsrs.txt jest uszkodzony (wiersz 1); zostają wagi domyślne\n"},
        {"a whole file lost", "answers = 12\n", false,
         "trelvik: Nauka/fsrs.txt jest uszkodzony; zostają wagi domyślne\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        write("Nauka/fsrs.txt", c.file);
        const Run run = cards();
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out != defaults.out, c.moved) << run.out;
        // Whatever the file says, the same cards are listed, and it is left as it was.
        EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
        EXPECT_EQ(read("Nauka/fsrs.txt"), c.file);
    }
}

// The fitted weights schedule a card later than the defaults when they give it a longer
// memory: the due time, the first field after the state, grows.
TEST_F(CardsCommand, FittedWeightsGiveTheLongerMemoryTheyWereFittedTo) {
    const auto due_of_cat = [](const std::string& out) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (!line.starts_with("A\tcat\t")) continue;
            std::istringstream fields(line);
            std::string field;
            for (int i = 0; i < 5; ++i) std::getline(fields, field, '\t');
            return std::stoll(field);
        }
        return 0LL;
    };
    const long long with_defaults = due_of_cat(cards().out);
    write("Nauka/fsrs.txt", learning::weights_file_text(fitted_choices()));
    const long long with_fitted = due_of_cat(cards().out);
    EXPECT_GT(with_defaults, 1'704'240'000'000);
    EXPECT_GT(with_fitted, with_defaults + 7 * 86'400'000LL);
}

}  // namespace
