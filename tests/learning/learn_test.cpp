// The learning session driven with scripted keys: what a learner sees, and what the review log
// holds afterwards.
#include "learning/learn.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "learning/cards_command.hpp"
#include "learning/log_files.hpp"
#include "learning/session_listener.hpp"
#include "learning/session_voice.hpp"
#include "learning/weights_file.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/recording_speech.hpp"
#include "support/screen_test.hpp"

namespace {

using learning::Direction;
using test::ENTER;
using test::ESC;
using test::typed;

const std::string F2 = test::codes({0, 60});
const std::string F3 = test::codes({0, 61});
const std::string F8 = test::codes({0, 66});  // "miałem rację"
const std::string F9 = test::codes({0, 67});  // take the answer back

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

void set_environment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value);
#else
    setenv(name, value, 1);
#endif
}

// The lines of this device's log but its first.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    std::istringstream in(platform::read_file(learning::own_log_path()).value_or(""));
    std::string first;
    std::getline(in, first);
    for (std::string line; std::getline(in, line);) {
        // Times are left out: the first and the last field of an answer, the second and the
        // last of a correction.
        const bool correction = line.starts_with("override") || line.starts_with("undo");
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
        std::string kept;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const bool time = i + 1 == fields.size() || i == (correction ? 1u : 0u);
            if (!time) kept += (kept.empty() ? "" : " ") + fields[i];
        }
        lines.push_back(kept);
    }
    return lines;
}

std::string log_line(std::int64_t time_ms, const char* direction, const char* english, int rating) {
    return std::to_string(time_ms) + "\tA\t" + direction + "\t" + english + "\t" +
           std::to_string(rating) + "\t0\n";
}

TEST_F(LearnTest, NewCardsComeOneDirectionAfterTheOtherAndEveryAnswerIsLogged) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}, {"Ryba", "Fish"}}));
    keys(typed("Pies") + ENTER + " " + typed("Kto") + ENTER + " " + ESC);
    ASSERT_FALSE(learn());
    const auto& shots = snapshots();
    // Dog in Polish, right.
    EXPECT_EQ(shots[5].rows[0], "Do powtórki: 0   Nowe: 6");
    EXPECT_EQ(shots[5].rows[2], "Dog = Pies");
    EXPECT_EQ(shots[5].rows[3], "                                   ☺ DOBRZE ☺");
    EXPECT_EQ(shots[5].rows[5], "Następna powtórka: za 10 minut");
    EXPECT_EQ(shots[5].rows[6], "F9 - cofnij odpowiedź");
    EXPECT_EQ(shots[5].colour, platform::Colour::green);
    // Cat in Polish, wrong: the answers shown.
    EXPECT_EQ(shots[10].rows[2], "Cat = Kto");
    EXPECT_EQ(shots[10].rows[3], "                                    ◄ ŹLE ►");
    EXPECT_EQ(shots[10].rows[5], "   Odpowiedzi");
    EXPECT_EQ(shots[10].rows[7], "Kot");
    EXPECT_EQ(shots[10].rows[9], "Następna powtórka: za 1 minutę");
    EXPECT_EQ(shots[10].colour, platform::Colour::red);
    // Fish in Polish; the English sides of Dog and Cat wait for tomorrow.
    EXPECT_EQ(shots[11].rows[0], "Do powtórki: 0   Nowe: 2");
    EXPECT_EQ(shots[11].rows[2], "Fish =");
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Dog 3", "A pl Cat 1"}));
    // ESC at the next card: the session ends, that card not counted, and still new today.
    EXPECT_NE(screen_text().find("KONIEC NAUKI"), std::string::npos);
    EXPECT_NE(screen_text().find("Dobrze: 1   Prawie: 0   Źle: 1"), std::string::npos);
    EXPECT_NE(screen_text().find("Na dziś: 2 nowe karty"), std::string::npos);
    // No reviews today: the share of cards right at their first answer of the day, named so.
    EXPECT_NE(screen_text().find("Dziś dobrze za pierwszym razem: 50% (1 z 2) - bez powtórek"),
              std::string::npos)
        << screen_text();
}

// The retry shows what was typed, its wrong letters marked, not the answer to copy; the
// answer comes after the retry. An empty ENTER asks again.
TEST_F(LearnTest, AnAnswerWithoutPolishMarksGetsOneRetry) {
    write("Baza.dat", test::dictionary({{"Żółw", "Turtle"}, {"Łódź", "Boat"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Zolw") + ENTER + ENTER + typed("Żółw") + ENTER + " " + typed("Lodz") + ENTER +
         typed("Lodz") + ENTER + " " + ESC);
    learn(order);
    const auto& shots = snapshots();
    const test::Snapshot& almost = shots[5];  // waiting for the retry
    EXPECT_EQ(almost.rows[3], "                                   ► PRAWIE ◄");
    EXPECT_EQ(almost.rows[4], "Twoja odpowiedź: Zolw");
    EXPECT_EQ(almost.rows[5], "                 ^^^    (brak polskich znaków)");
    EXPECT_EQ(almost.rows[6], "Spróbuj jeszcze raz >>");
    EXPECT_EQ(almost.text().find("Żółw"), std::string::npos);
    EXPECT_EQ(almost.colour, platform::Colour::yellow);
    EXPECT_EQ(shots[6].rows[6], "Spróbuj jeszcze raz >>");  // the empty ENTER: asked again
    EXPECT_EQ(shots[11].rows[7], "                                   ☺ DOBRZE ☺");
    EXPECT_EQ(shots[11].rows[8], "Poprawna odpowiedź: Żółw");
    // Right at the retry: Hard. Wrong again: Again, with the answers.
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Turtle 2", "A pl Boat 1"}));
    EXPECT_NE(screen_text().find("Dobrze: 0   Prawie: 1   Źle: 1"), std::string::npos);
}

// ESC at a retry ends the session as ESC at a question does, and the end says so.
TEST_F(LearnTest, EscapeAtARetryEndsTheSessionWithTheCardNotCounted) {
    write("Baza.dat", test::dictionary({{"Żółw", "Turtle"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Zolw") + ENTER + ESC);
    learn(order);
    EXPECT_TRUE(test::logged_answers().empty());
    EXPECT_NE(screen_text().find("KONIEC NAUKI"), std::string::npos);
    EXPECT_NE(screen_text().find("Dobrze: 0   Prawie: 0   Źle: 0"), std::string::npos);
    EXPECT_NE(screen_text().find("Karta przerwana przy poprawce nie została policzona"),
              std::string::npos)
        << screen_text();
    EXPECT_NE(screen_text().find("Na dziś: 1 nowa karta"), std::string::npos);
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

// Cards whose Polish side the learner cannot tell apart: either word is right, and the screen
// names the card's own.
TEST_F(LearnTest, AnotherWordWithTheSameMeaningsIsRight) {
    write("Baza.dat", test::dictionary({{"Później", "Afterward"}, {"Później", "Afterwards"}}));
    learning::LearnOrder order;
    order.directions = {Direction::english};
    keys(typed("afterwards") + ENTER + " " + ESC);
    learn(order);
    const test::Snapshot& verdict = snapshots()[11];
    EXPECT_EQ(verdict.rows[6], "Jak to po angielsku? >> Afterwards");
    EXPECT_EQ(verdict.rows[7], "                                   ☺ DOBRZE ☺");
    EXPECT_EQ(verdict.rows[8], "Te same znaczenia ma słowo tej karty: Afterward");
    EXPECT_EQ(verdict.colour, platform::Colour::green);
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A en Afterward 3"}));
}

// A synonym is right for another entry: said in yellow, and one retry decides.
TEST_F(LearnTest, ASynonymGetsOneRetry) {
    write("Baza.dat", test::dictionary({{"Oskarżenie Zarzut", "Accusation"},
                                        {"Oskarżenie Opłata", "Charge"},
                                        {"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::english};
    order.new_cards = 2;
    keys(typed("charge") + ENTER + typed("accusation") + ENTER + " " + typed("Charge") + ENTER +
         " " + ESC);
    learn(order);
    const test::Snapshot& other = snapshots()[7];
    EXPECT_EQ(other.rows[8], std::string(33, ' ') + "► INNE SŁOWO ◄");
    EXPECT_EQ(other.rows[10], "Dobrze, ale dla innego słowa: Charge");
    EXPECT_EQ(other.rows[11], "Spróbuj jeszcze raz >>");
    EXPECT_EQ(other.colour, platform::Colour::yellow);
    EXPECT_NE(snapshots()[18].text().find("DOBRZE"), std::string::npos);
    EXPECT_EQ(test::logged_answers(),
              (std::vector<std::string>{"A en Accusation 3", "A en Charge 3"}));
}

// F8 after ŹLE: the answer was right after all. The log keeps the answer and gains the
// override; the session counts it and schedules it as Good.
TEST_F(LearnTest, TheLearnerMayOverrideAWrongVerdict) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Piesek") + ENTER + F8 + ESC);
    learn(order);
    const test::Snapshot& wrong = snapshots()[7];
    EXPECT_NE(wrong.text().find("ŹLE"), std::string::npos);
    EXPECT_EQ(wrong.rows[9], "Następna powtórka: za 1 minutę");
    EXPECT_EQ(wrong.rows[10], "F8 - miałem rację   F9 - cofnij odpowiedź");
    const test::Snapshot& overridden = snapshots()[9];
    EXPECT_EQ(overridden.rows[11], "Poprawione na DOBRZE - następna powtórka: za 10 minut");
    EXPECT_EQ(overridden.colour, platform::Colour::green);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"A pl Dog 1", "override A pl Dog 3"}));
    EXPECT_NE(screen_text().find("Dobrze: 1   Prawie: 0   Źle: 0"), std::string::npos);
    EXPECT_NE(screen_text().find("Następna powtórka: dziś o 10:"), std::string::npos);
}

// A correction the log cannot take changes nothing, and says so.
TEST_F(LearnTest, ACorrectionThatCannotBeSavedChangesNothing) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Piesek") + ENTER + F8 + ESC);
    before_key(7, [] {
        std::filesystem::rename(learning::own_log_path(), "answers.log");
        std::filesystem::create_directory(learning::own_log_path());
    });
    learn(order);
    const test::Snapshot& refused = snapshots()[9];
    EXPECT_EQ(refused.rows[11], "POPRAWKA NIE ZOSTAŁA ZAPISANA!!!");
    EXPECT_EQ(refused.colour, platform::Colour::red);
    EXPECT_NE(screen_text().find("Dobrze: 0   Prawie: 0   Źle: 1"), std::string::npos);
    EXPECT_EQ(read("answers.log").find("override"), std::string::npos);
}

// F9 takes the answer back: the card is asked again at once, and the answer counts nowhere,
// so that `cards` shows the card as if it had never been given.
TEST_F(LearnTest, AnAnswerTakenBackIsAskedAgainAndCountsNowhere) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    keys(typed("Kot") + ENTER + F9 + typed("Pies") + ENTER + " " + ESC);
    learn(order);
    const auto& shots = snapshots();
    EXPECT_NE(shots[4].text().find("ŹLE"), std::string::npos);
    EXPECT_EQ(shots[6].rows[0], "Do powtórki: 0   Nowe: 2");
    EXPECT_EQ(shots[6].rows[2], "Dog =");
    EXPECT_NE(shots[11].text().find("DOBRZE"), std::string::npos);
    EXPECT_EQ(log_lines(), (std::vector<std::string>{"A pl Dog 1", "undo A pl Dog", "A pl Dog 3"}));
    EXPECT_NE(screen_text().find("Dobrze: 1   Prawie: 0   Źle: 0"), std::string::npos);

    std::ostringstream with_undo, err;
    ASSERT_TRUE(learning::list_cards({"A"}, with_undo, err)) << err.str();
    // The same log without the answer taken back and its undo.
    std::istringstream in(read(learning::own_log_path()));
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        if (line.find("\t1\t") == std::string::npos && !line.starts_with("undo")) {
            kept += line + "\n";
        }
    }
    write(learning::own_log_path(), kept);
    std::ostringstream without;
    ASSERT_TRUE(learning::list_cards({"A"}, without, err));
    EXPECT_EQ(with_undo.str(), without.str());
}

// One direction of a word answered today: the other waits for tomorrow, and then comes
// before every other card.
TEST_F(LearnTest, TheOtherDirectionOfAWordWaitsADay) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}, {"Kot", "Cat"}}));
    learning::LearnOrder order;
    order.new_cards = 2;
    // Dog in Polish, its step at once; its English side is never asked today.
    keys(typed("Pies") + ENTER + " " + typed("Pies") + ENTER + " " + " ");
    ASSERT_TRUE(learn(order));
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Dog 3", "A pl Dog 3"}));
    EXPECT_NE(screen_text().find("Na dziś wszystko powtórzone"), std::string::npos)
        << screen_text();

    now += learning::day_ms;
    const std::size_t next_day = snapshots().size();
    keys(ESC);
    learn(order);
    EXPECT_EQ(snapshots()[next_day].rows[2], "    Znaczenia");
    EXPECT_EQ(snapshots()[next_day].rows[4], "Pies");
}

// A card with more meanings than the window holds: the header, the question and the verdict
// stay on an 80×24 screen, however long the way to the verdict.
TEST_F(LearnTest, ACardOfManyMeaningsFitsTheWindow) {
    // One card of two entries, 25 meanings in all.
    std::string first;
    std::string second;
    for (int i = 1; i <= 25; ++i) {
        std::string& meanings = i <= 13 ? first : second;
        meanings +=
            (meanings.empty() ? "Znaczenie numer " : " Znaczenie numer ") + std::to_string(i);
    }
    write("Baza.dat", test::dictionary({{first, "Setting"}, {second, "Setting"}}));
    const auto fits = [](const test::Snapshot& shot) {
        EXPECT_TRUE(shot.rows[0].starts_with("Do powtórki: 0   Nowe: ")) << shot.text();
        EXPECT_EQ(shot.rows[24], "") << shot.text();
    };
    // The last key read at the card, before the end screen.
    const auto at_last_key = [&] { return snapshots()[snapshots().size() - 2]; };

    // English asked: a near miss, a wrong retry, then "miałem rację".
    keys(typed("Settin") + ENTER + typed("Sitting") + ENTER + F8 + ESC);
    learning::LearnOrder order;
    order.directions = {Direction::english};
    learn(order);
    const test::Snapshot english = at_last_key();
    fits(english);
    EXPECT_EQ(english.rows[4],
              "Znaczenie numer 1   Znaczenie numer 7   Znaczenie numer 13  Znaczenie numer 19");
    EXPECT_EQ(english.rows[9].substr(60), "... i 2 inne");
    EXPECT_EQ(english.rows[11], "Jak to po angielsku? >> Settin");
    EXPECT_EQ(english.rows[14], "                      ^   (literówka)");
    EXPECT_NE(english.text().find("ŹLE"), std::string::npos);
    EXPECT_EQ(english.rows[22], "Poprawione na DOBRZE - następna powtórka: za 10 minut");

    // Polish asked, wrong: the answers in columns below.
    std::filesystem::remove_all("Nauka");
    keys(typed("Nic") + ENTER + F8 + ESC);
    order.directions = {Direction::polish};
    learn(order);
    const test::Snapshot polish = at_last_key();
    fits(polish);
    EXPECT_EQ(polish.rows[2], "Setting = Nic");
    EXPECT_EQ(polish.rows[10],
              "Znaczenie numer 4   Znaczenie numer 11  Znaczenie numer 18  Znaczenie numer 25");
    EXPECT_NE(polish.text().find("Poprawione na DOBRZE"), std::string::npos);
}

TEST_F(LearnTest, NoColourIsShownWhenNoColorIsSet) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.directions = {Direction::polish};
    set_environment("NO_COLOR", "1");
    keys(typed("Kto") + ENTER + ESC);
    learn(order);
    set_environment("NO_COLOR", "");
    EXPECT_NE(snapshots()[4].text().find("ŹLE"), std::string::npos);
    EXPECT_EQ(snapshots()[4].colour, platform::Colour::normal);
}

// What a listener hears, in order.
class RecordingListener : public learning::SessionListener {
  public:
    void question_shown(const learning::ShownCard& card) override {
        heard.push_back("question " + card.english);
    }
    void verdict_shown(const learning::ShownCard& card) override {
        heard.push_back("verdict " + card.english);
    }
    void card_left() override { heard.push_back("left"); }
    void session_ended() override { heard.push_back("ended"); }
    bool key(const learning::SessionKey& key, const learning::ShownCard& card) override {
        heard.push_back("key " + std::to_string(key.code) + " " + card.english);
        return true;
    }
    std::vector<std::string> notes() override { return {test::cp852("Głos milczy")}; }
    std::string keys() override { return "F2 - glos"; }

    std::vector<std::string> heard;
};

TEST_F(LearnTest, AListenerHearsTheSessionAndTheKeysItDoesNotUse) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.dictionary = "A";
    order.order = learning::NewCardOrder::file;
    order.directions = {Direction::polish};
    RecordingListener listener;
    // The note's key, then F3 while typing, F2 at the key after the verdict.
    keys(" " + typed("Pi") + F3 + typed("es") + ENTER + F2 + " " + ESC);
    const auto session_clock = clock();
    run([&] { learning::run_learn_session(order, session_clock, &listener); });
    EXPECT_EQ(snapshots()[0].rows[2], std::string(34, ' ') + "Głos milczy");
    // Its keys beside the session's own after the verdict.
    EXPECT_NE(transcript().find("F9 - cofnij odpowiedź   F2 - glos"), std::string::npos);
    EXPECT_EQ(test::logged_answers(), (std::vector<std::string>{"A pl Dog 3"}));
    EXPECT_EQ(listener.heard,
              (std::vector<std::string>{"question Dog", "key 61 Dog", "verdict Dog", "key 60 Dog",
                                        "left", "question Dog", "left", "ended"}));
}

// The weights file gives the session its retention, and --retention is kept in it; a damaged
// file is said once, and the defaults are used.
TEST_F(LearnTest, TheRetentionAskedForIsKeptAndADamagedFileIsSaid) {
    write("Baza.dat", test::dictionary({{"Pies", "Dog"}}));
    learning::LearnOrder order;
    order.retention = 0.8;
    keys(ESC);
    learn(order);
    int bad_line = 0;
    const auto kept = learning::parse_weights_file(read("Nauka/fsrs.txt"), bad_line);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->retention, 0.8);

    write("Nauka/fsrs.txt", "retention = 2\n");
    const std::size_t damaged = snapshots().size();
    keys(" " + ESC);
    learn(order);
    EXPECT_NE(snapshots()[damaged].text().find("Nauka/fsrs.txt jest uszkodzony (wiersz 1)"),
              std::string::npos)
        << snapshots()[damaged].text();
    EXPECT_EQ(read("Nauka/fsrs.txt"), "retention = 2\n");  // left for the learner to see
}

// A session with a voice: what is said, and when, in either direction; the keys that speak are
// named after the verdict; nothing is said after ESC.
TEST_F(LearnTest, TheVoiceSaysTheWordWhenItIsOnTheScreenAndNeverAfterTheEnd) {
    write("Baza.dat", test::dictionary({{"Pies Ogar", "Dog"}}));
    const struct {
        const char* name;
        Direction direction;
        std::string keys;
        std::vector<std::string> said;
    } cases[] = {
        // The English word is the question: said at once. While typing, F3 would give the
        // answer away and says nothing; F2 says the word again. After the verdict F3 says the
        // meanings and F2 the word.
        {"the English word shown",
         Direction::polish,
         typed("Pi") + F3 + F2 + typed("es") + ENTER + F3 + F2 + ESC,
         {"en-gb Dog", "en-gb Dog", "pl Pies, Ogar", "en-gb Dog", "stop", "stop"}},
        // The English word is the answer: said only once the verdict is drawn; F2 while typing
        // says nothing, F3 says the meanings on the screen.
        {"the English word asked",
         Direction::english,
         typed("D") + F2 + F3 + typed("og") + ENTER + F2 + ESC,
         {"pl Pies, Ogar", "en-gb Dog", "en-gb Dog", "stop", "stop"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all("Nauka");
        learning::LearnOrder order;
        order.dictionary = "A";
        order.order = learning::NewCardOrder::file;
        order.directions = {c.direction};
        test::RecordingSpeech speech;
        learning::SessionVoice voice(speech, {true, platform::Voice::english_british});
        const std::size_t before = snapshots().size();
        keys(c.keys + " ");
        const auto session_clock = clock();
        run([&] { learning::run_learn_session(order, session_clock, &voice); });
        EXPECT_EQ(speech.said(), c.said);
        bool named = false;
        for (std::size_t i = before; i < snapshots().size(); ++i) {
            named |= snapshots()[i].text().find(
                         "F9 - cofnij odpowiedź   F2 - wymowa   F3 - "
                         "znaczenia") != std::string::npos;
        }
        EXPECT_TRUE(named);
    }
}

}  // namespace
