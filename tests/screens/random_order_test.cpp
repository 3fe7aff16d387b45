// Random order, measured from a seeded generator: every entry of a dictionary is equally likely
// to be asked, wherever it lies in the file and however long the entry in front of it is.
#include <cstdlib>
#include <string>
#include <vector>

#include "learning/quiz_log.hpp"
#include "screens/pick_entry.hpp"
#include "screens/quiz.hpp"
#include "screens/settings_messages.hpp"
#include "storage/dictionary_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

constexpr std::uint64_t rand_range = std::uint64_t{RAND_MAX} + 1;

TEST(UniformIndex, DrawsEveryNumberBelowTheCountAboutEquallyOften) {
    std::srand(11);
    const struct {
        std::uint64_t count;
        int draws;
    } cases[] = {{1, 100}, {3, 30000}, {3000, 300000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int> seen(c.count);
        for (int i = 0; i < c.draws; ++i) {
            const std::uint64_t index = uniform_index(c.count);
            ASSERT_LT(index, c.count);
            ++seen[index];
        }
        const double expected = static_cast<double>(c.draws) / static_cast<double>(c.count);
        for (const int times : seen) {
            EXPECT_GT(times, expected * 0.5);
            EXPECT_LT(times, expected * 1.5);
        }
    }
}

TEST(UniformIndex, DrawsWithoutFavouringLowNumbersWhenTheCountIsNearADrawsRange) {
    std::srand(13);
    // Taken as a plain remainder of one draw, the numbers below a third of the range would
    // come up twice as often as the rest: two thirds of the time below half the count.
    const std::uint64_t count = rand_range / 3 * 2;
    int low = 0;
    for (int i = 0; i < 3000; ++i) {
        if (uniform_index(count) < count / 2) ++low;
    }
    EXPECT_GT(low, 1350);
    EXPECT_LT(low, 1650);
}

TEST(UniformIndex, CountsBeyondOneDrawReachTheirWholeRange) {
    std::srand(12);
    // Three halves of a draw's range: a third of the numbers lie beyond a single draw.
    const std::uint64_t count = rand_range + rand_range / 2;
    int beyond = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::uint64_t index = uniform_index(count);
        ASSERT_LT(index, count);
        if (index >= rand_range) ++beyond;
    }
    EXPECT_GT(beyond, 800);
    EXPECT_LT(beyond, 1200);
}

class RandomOrderTest : public test::ScreenTest {};

// 2000 entries, long and short by turns, 130 KB: far beyond what a draw of 0 to 32767 over
// byte offsets could reach, and the entries behind the long ones would be asked ten times
// as often if entries were weighted by their predecessor's length.
TEST_F(RandomOrderTest, EveryPartOfALargeDictionaryIsAskedAsOftenAsAnyOther) {
    constexpr int entries = 2000;
    std::vector<test::Entry> made;
    for (int i = 0; i < entries; ++i) {
        made.push_back({i % 2 == 0 ? "A" + std::string(120, 'a') : "Be", "W" + std::to_string(i)});
    }
    const std::string file = test::dictionary(made);
    ASSERT_GT(file.size(), 100'000u);
    write("Baza.dat", file);

    constexpr int questions = 2000;
    std::string script = test::typed("a") + test::ENTER;
    for (int i = 1; i < questions; ++i) script += test::ENTER + " ";
    script += test::ENTER + test::ESC;
    keys(script);
    std::srand(2024);
    ASSERT_TRUE(run([] {
        run_quiz(Settings{}, AnswerLanguage::polish, learning::log_quiz_verdict);
    }));  // at random

    std::vector<int> per_tenth(10);
    int behind_long = 0;
    int asked = 0;
    for (const auto& shot : snapshots()) {
        const std::string& top = shot.rows[0];
        // The answer prompt of a question: "W123 =" while the answer is typed.
        if (shot.colour != platform::Colour::normal || top.rfind("W", 0) != 0) continue;
        const int index = std::stoi(top.substr(1));
        ASSERT_LT(index, entries);
        ++per_tenth[static_cast<std::size_t>(index * 10 / entries)];
        if (index % 2 == 1) ++behind_long;
        ++asked;
    }
    ASSERT_EQ(asked, questions);
    // 200 expected in each tenth (a standard deviation of 13), 1000 behind long entries (22).
    for (const int count : per_tenth) {
        EXPECT_GT(count, 140);
        EXPECT_LT(count, 260);
    }
    EXPECT_GT(behind_long, 900);
    EXPECT_LT(behind_long, 1100);
}

// The entries are indexed once per session; a dictionary changed while the session waits is
// indexed anew, so no question is asked from where an entry of the old file began.
TEST_F(RandomOrderTest, ADictionaryChangedDuringTheSessionIsAskedAsItIsNow) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies Ogar", "Dog"}}));
    std::string script = test::typed("a") + test::ENTER;
    constexpr int questions = 30;
    for (int i = 1; i < questions; ++i) script += test::ENTER + " ";
    keys(script + test::ENTER + test::ESC);
    // Before the key that starts the second question.
    before_key(3, [] { write("Baza.dat", test::dictionary({{"Krowa", "Cow"}})); });
    std::srand(7);
    ASSERT_TRUE(run([] {
        run_quiz(Settings{}, AnswerLanguage::polish, learning::log_quiz_verdict);
    }));  // at random

    std::vector<std::string> asked;
    for (const auto& shot : snapshots()) {
        const std::string& top = shot.rows[0];
        if (shot.colour == platform::Colour::normal && top.size() > 2 &&
            top.compare(top.size() - 2, 2, " =") == 0) {
            asked.push_back(top);
        }
    }
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(questions));
    for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_EQ(asked[i], "Cow =") << i;
}

}  // namespace
