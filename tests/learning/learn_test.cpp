// The learning session driven with scripted keys: what a learner sees, and what the review log
// holds afterwards.
#include "learning/learn.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "learning/log_files.hpp"
#include "platform/device.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/screen_test.hpp"

namespace {

using learning::Direction;
using test::ENTER;
using test::ESC;
using test::typed;

constexpr std::int64_t minute_ms = 60 * 1000;
constexpr std::int64_t day_ms = 24 * 60 * minute_ms;
// 10:00 UTC, a learner's day well begun.
constexpr std::int64_t morning =
    1'765'000'000'000 - 1'765'000'000'000 % day_ms + 10 * 60 * minute_ms;

class LearnTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        write("Settings.stg", std::string(17, '\0'));
        std::filesystem::create_directory("Moje");
        std::filesystem::create_directory("BAK");
    }

    // A clock that moves on a second at every look, from `now`.
    learning::LearnClock clock() {
        return {[this] { return now += 1000; }, [](std::int64_t) { return std::int64_t{0}; }};
    }

    // A session in the dictionary's order, whether the lists of common words are installed
    // or not.
    bool learn(learning::LearnOrder order = {}) {
        if (!order.dictionary) order.dictionary = "A";
        if (!order.order) order.order = learning::NewCardOrder::file;
        const auto session_clock = clock();
        bool ran = false;
        run([&] { ran = learning::run_learn_session(order, session_clock); });
        return ran;
    }

    void log(const std::string& lines) {
        std::filesystem::create_directory("Nauka");
        write("Nauka/other-device.log", std::string(learning::log_first_line) + lines);
    }

    std::int64_t now = morning;
};

std::string log_line(std::int64_t time_ms, const char* direction, const char* english, int rating) {
    return std::to_string(time_ms) + "\tA\t" + direction + "\t" + english + "\t" +
           std::to_string(rating) + "\t0\n";
}

TEST_F(LearnTest, NewCardsComeOneDirectionAfterTheOtherAndEveryAnswerIsLogged) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}}));
    keys(typed("Pies") + ENTER + " " + typed("Kto") + ENTER + " " + typed("Dog") + ENTER + " " +
         ESC);
    ASSERT_FALSE(learn());
    const auto& shots = snapshots();
    // Dog in Polish, right.
    EXPECT_EQ(shots[5].rows[0], "Do powtórki: 0   Nowe: 4");
    EXPECT_EQ(shots[5].rows[2], "Dog = Pies");
    EXPECT_EQ(shots[5].rows[3], "                                   ☺ DOBRZE ☺");
    EXPECT_EQ(shots[5].rows[5], "Następna powtórka: za 10 minut");
    EXPECT_EQ(shots[5].colour, platform::Colour::green);
    // Cat in Polish, wrong: the answers shown.
    EXPECT_EQ(shots[10].rows[2], "Cat = Kto");
    EXPECT_EQ(shots[10].rows[3], "                                    ◄ ŹLE ►");
    EXPECT_EQ(shots[10].rows[5], "   Odpowiedzi");
    EXPECT_EQ(shots[10].rows[7], "Kot");
    EXPECT_EQ(shots[10].rows[9], "Następna powtórka: za 1 minutę");
    EXPECT_EQ(shots[10].colour, platform::Colour::red);
    // Dog in English: its meanings shown, as the quiz shows them.
    EXPECT_EQ(shots[11].rows[2], "    Znaczenia");
    EXPECT_EQ(shots[11].rows[4], "Pies");
    EXPECT_EQ(shots[11].rows[6], "Poprawna odpowiedź >>");
    EXPECT_EQ(test::logged_answers(),
              (std::vector<std::string>{"A pl Dog 3", "A pl Cat 1", "A en Dog 3"}));
    // ESC at the next card: the session ends, that card not counted, and still new today.
    EXPECT_NE(screen_text().find("KONIEC NAUKI"), std::string::npos);
    EXPECT_NE(screen_text().find("Dobrze: 2   Prawie: 0   Źle: 1"), std::string::npos);
    EXPECT_NE(screen_text().find("Na dziś: 1 nowa karta"), std::string::npos);
}

TEST_F(LearnTest, AnAnswerWithoutPolishMarksGetsOneRetry) {
    write("Baza.dat", test::dictionary({{"Żółw", "Turtle"}, {"Łódź", "Boat"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Zolw") + ENTER + typed("Żółw") + ENTER + " " + typed("Lodz") + ENTER +
         typed("Lodz") + ENTER + " " + ESC);
    learn(order);
    const auto& shots = snapshots();
    const test::Snapshot& almost = shots[5];  // waiting for the retry
    EXPECT_EQ(almost.rows[3], "                                   ► PRAWIE ◄");
    EXPECT_EQ(almost.rows[5], "Poprawna odpowiedź: Żółw");
    EXPECT_EQ(almost.rows[6], "                    ^^^");
    EXPECT_EQ(almost.rows[8], "Spróbuj jeszcze raz >>");
    EXPECT_EQ(almost.colour, platform::Colour::yellow);
    // Right at the retry: Hard. Wrong again: Again, with the answers.
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Turtle 2", "A pl Boat 1"}));
    EXPECT_NE(screen_text().find("Dobrze: 0   Prawie: 1   Źle: 1"), std::string::npos);
}

TEST_F(LearnTest, AnotherCardsAnswerIsWrongHoweverNearItComes) {
    write("Baza.dat", test::dictionary({{"Dom", "House"}, {"Mysz", "Mouse"}}));
    learning::LearnOrder order;
    order.directions = {Direction::english};
    keys(typed("Mouse") + ENTER + " " + ESC);
    learn(order);
    EXPECT_NE(snapshots()[6].text().find("ŹLE"), std::string::npos);
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A en House 1"}));
}

TEST_F(LearnTest, DueCardsComeFirstAndTheSessionEndsWhenAllIsDone) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}}));
    // Cat was learnt ten days ago and is due; Dog is new, and one new card a day is allowed.
    log(log_line(morning - 10 * day_ms, "pl", "Cat", 4));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    order.new_cards = 1;
    keys(typed("Kot") + ENTER + " " + typed("Pies") + ENTER + " " + typed("Pies") + ENTER + " " +
         " ");
    ASSERT_TRUE(learn(order));
    const auto& shots = snapshots();
    EXPECT_EQ(shots[4].rows[0], "Do powtórki: 1   Nowe: 1");
    EXPECT_EQ(shots[4].rows[2], "Cat = Kot");
    // Dog twice: new, then its 10-minute step at once, as nothing else is left.
    EXPECT_EQ(test::logged_answers(),
              (std::vector<std::string>{"A pl Cat 3", "A pl Dog 3", "A pl Dog 3"}));
    const std::string end = screen_text();
    EXPECT_NE(end.find("Na dziś wszystko powtórzone"), std::string::npos) << end;
    EXPECT_NE(end.find("Dzisiejsza skuteczność: 100% (1 z 1)"), std::string::npos) << end;
    // Dog left its steps for two days; Cat went on for weeks.
    EXPECT_NE(end.find("Następna powtórka: 08.12.2025 o 10:00"), std::string::npos) << end;
}

// The learner's day runs from 4 a.m. to 4 a.m., the calendar's from midnight: a card due
// after midnight is due "jutro" however the learner's day counts it.
TEST_F(LearnTest, TheEndSaysTheDayAsTheCalendarDoes) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    now = morning - 10 * 60 * minute_ms + (23 * 60 + 55) * minute_ms;  // 23:55
    // Dog, then its 10-minute step at once, left with ESC.
    keys(typed("Pies") + ENTER + " " + ESC);
    learn(order);
    EXPECT_NE(screen_text().find("Następna powtórka: jutro o 00:05"), std::string::npos)
        << screen_text();
}

// New cards first answered today count against today's new cards; those first answered
// before the day began (4 a.m.) do not.
TEST_F(LearnTest, NewCardsFirstAnsweredTodayCountAgainstTheDay) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"},
                                        {"Krowa", "Cow"},
                                        {"Świnia", "Pig"},
                                        {"Pies", "Dog"},
                                        {"Kura", "Hen"}}));
    log(log_line(morning - 1 * 60 * minute_ms, "pl", "Cat", 3) +
        log_line(morning - day_ms, "pl", "Cow", 4) +
        log_line(morning - 6 * 60 * minute_ms - 30 * minute_ms, "pl", "Pig", 4));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    order.new_cards = 2;
    keys(ESC);
    learn(order);
    // Cat is due again (its 10-minute step), and one of the two new cards is left.
    EXPECT_EQ(snapshots()[0].rows[0], "Do powtórki: 1   Nowe: 1");
    EXPECT_EQ(snapshots()[0].rows[2], "Cat =");
}

TEST_F(LearnTest, AnAnswerThatCannotBeSavedIsSaidAndTheSessionGoesOn) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}}));
    write("Nauka", "not a folder");
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Pies") + ENTER + " " + typed("Kot") + ENTER + " " + ESC);
    learn(order);
    const test::Snapshot& first = snapshots()[5];
    EXPECT_EQ(first.colour, platform::Colour::red);
    EXPECT_NE(first.text().find("ODPOWIEDŹ NIE ZOSTAŁA ZAPISANA!!!"), std::string::npos);
    EXPECT_NE(snapshots()[6].text().find("Cat ="), std::string::npos);  // the next card
    EXPECT_NE(screen_text().find("    2 niezapisane odpowiedzi"), std::string::npos);
    EXPECT_EQ(read("Nauka"), "not a folder");
}

TEST_F(LearnTest, AnswersTheQuizCouldNotSaveAreToldOnce) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    platform::clear_unsaved_answers();
    ASSERT_TRUE(platform::count_unsaved_answer());
    ASSERT_TRUE(platform::count_unsaved_answer());
    keys(" " + ESC);
    learn();
    EXPECT_EQ(snapshots()[0].rows[10], "                       Z TESTU NIE ZAPISANO 2 ODPOWIEDZI");
    EXPECT_EQ(platform::unsaved_answers(), 0u);
}

// Another copy of the program changes the dictionary while Cat, the first of three new cards,
// waits for its answer "Kot"; Dog and Fish are answered right after it.
class LearnChangedMeanwhileTest : public LearnTest {
  protected:
    void answer_while_changed(const std::vector<test::Entry>& meanwhile) {
        write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}, {"Ryba", "Fish"}}));
        learning::LearnOrder order;
        order.directions = {Direction::polish};
        keys(typed("Kot") + ENTER + " " + typed("Pies") + ENTER + " " + typed("Ryba") + ENTER +
             " " + ESC);
        before_key(0, [&] { write("Baza.dat", test::dictionary(meanwhile)); });
        learn(order);
        ASSERT_EQ(snapshots()[0].rows[2], "Cat =");
    }

    // The entry shown is no longer there: nothing is graded or logged, the card leaves the
    // session, and the cards after it are asked from the entries as they stand now.
    void expect_dropped() {
        const auto& shots = snapshots();
        ASSERT_GT(shots.size(), 10u);
        EXPECT_EQ(shots[4].rows[3],
                  "             SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - KARTA POMINIĘTA");
        EXPECT_EQ(shots[4].colour, platform::Colour::red);
        EXPECT_EQ(shots[4].text().find("DOBRZE"), std::string::npos);
        EXPECT_EQ(shots[5].rows[2], "Dog =");
        EXPECT_NE(shots[10].text().find("DOBRZE"), std::string::npos);
        EXPECT_EQ(shots[11].rows[2], "Fish =");
        EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Dog 3", "A pl Fish 3"}));
        EXPECT_NE(screen_text().find("Dobrze: 2   Prawie: 0   Źle: 0"), std::string::npos);
    }
};

TEST_F(LearnChangedMeanwhileTest, AnEntryDeletedWhileShownIsNeverGraded) {
    answer_while_changed({{"Pies", "Dog"}, {"Ryba", "Fish"}});
    expect_dropped();
}

TEST_F(LearnChangedMeanwhileTest, AnEntryModifiedWhileShownIsNeverGradedAgainstItsNewMeanings) {
    answer_while_changed({{"Kotek", "Cat"}, {"Pies", "Dog"}, {"Ryba", "Fish"}});
    expect_dropped();
}

// The same bytes elsewhere in the file: the entry shown is still there.
TEST_F(LearnChangedMeanwhileTest, AnEntryMovedWhileShownIsGradedWhereItIsNow) {
    answer_while_changed({{"Pies", "Dog"}, {"Ryba", "Fish"}, {"Kot", "Cat"}});
    EXPECT_NE(snapshots()[4].text().find("DOBRZE"), std::string::npos);
    EXPECT_EQ(test::logged_answers(),
              (std::vector<std::string>{"A pl Cat 3", "A pl Dog 3", "A pl Fish 3"}));
}

// A change that leaves the entry shown as it was, an entry added, is no change to its card:
// the answer is graded and logged.
TEST_F(LearnTest, AChangeElsewhereInTheDictionaryLeavesTheCardAlone) {
    write("Baza.dat", test::dictionary({{"Kot", "Cat"}, {"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Kot") + ENTER + " " + typed("Pies") + ENTER + " " + ESC);
    before_key(0, [&] {
        write("Baza.dat", test::dictionary({{"Mysz", "Mouse"}, {"Kot", "Cat"}, {"Pies", "Dog"}}));
    });
    learn(order);
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Cat 3", "A pl Dog 3"}));
}

TEST_F(LearnTest, ADictionaryThatIsNotThereIsNoSession) {
    learning::LearnOrder order;
    order.dictionary = "Nieznany";
    EXPECT_FALSE(learn(order));
}

}  // namespace
