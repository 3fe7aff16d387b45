// The figures of progress, from replayed answers: every figure below was worked out by hand.
#include "learning/stats.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using learning::AnswerOnDay;
using learning::CardNow;
using learning::CardState;
using learning::Direction;
using learning::Rating;

// Feeds hand-built StatsInput values to compute_stats and checks the figures, then how stats_text
// lays them out for a terminal and stats_tsv for scripts. Days are whole numbers counted from 1
// January 1970, so 20,000 is 4 October 2024, the date the expected reports print; other days are
// written as distances from it. hand_made puts cards and answers on the edges of each window,
// while full_data_set is made for a whole screen compared row by row. Both are built afresh at
// each call, so a test may change its copy.
constexpr std::int64_t today = 20'000;

// The direction and the difficulty keep their defaults; a test that prints them sets them
// afterwards, as the lambda in full_data_set does.
CardNow card(const char* dictionary, const char* english, CardState state, std::int64_t due_day,
             int lapses = 0) {
    CardNow made;
    made.dictionary = dictionary;
    made.english = english;
    made.state.state = state;
    made.state.lapses = lapses;
    made.due_day = due_day;
    return made;
}

// `card` is the position in input.cards. `before` is the card's state before this answer and
// `interval` the days it had been given; together they decide whether the answer counts towards
// retention, and as young (20 days or fewer) or mature (21 or more).
AnswerOnDay answer(std::int64_t day, std::uint32_t card, Rating rating, CardState before,
                   int interval) {
    return {day, card, rating, before, interval};
}

learning::StatsInput hand_made() {
    learning::StatsInput input;
    input.today = today;
    input.days = 30;
    // The number is of cards not yet begun, not the dictionary's size: A has these 10 besides its
    // six cards below.
    input.dictionaries = {{"A", 10}, {"B", 3}};
    // Due days sit on both sides of each limit: overdue, today, tomorrow, the seventh day, the
    // last of the 30 forecast days and one beyond it. The lapses 7, 8 and 9 do the same for
    // leeches.
    input.cards = {
        card("A", "Cat", CardState::learning, today),        // 0: due today
        card("A", "Dog", CardState::review, today + 1),      // 1: tomorrow
        card("A", "Cow", CardState::review, today + 5),      // 2: this week
        card("A", "Pig", CardState::relearning, today - 2),  // 3: overdue
        card("B", "Fox", CardState::review, today + 40, 9),  // 4: past the forecast, leech
        card("A", "Owl", CardState::review, today + 7, 8),   // 5: a week on, leech
        card("A", "Bee", CardState::review, today + 29, 7),  // 6: last forecast day
    };
    // Retention takes an answer only if the card was in review before it and it is that card's
    // first of the day. So the learning and relearning answers count as reviews and for the
    // streak, but not here, and the second answer six days ago does not mend the first.
    input.answers = {
        // Thirty-one days ago: outside every window, but a day of answers.
        answer(today - 31, 1, Rating::good, CardState::learning, 0),
        // The ten days before yesterday, every one: the longest streak.
        answer(today - 11, 1, Rating::good, CardState::review, 3),    // young, 30 days: passed
        answer(today - 10, 2, Rating::again, CardState::review, 30),  // mature, 30 days: failed
        answer(today - 9, 2, Rating::good, CardState::relearning, 0),
        answer(today - 8, 2, Rating::good, CardState::review, 1),    // young, 30: passed
        answer(today - 7, 5, Rating::hard, CardState::review, 25),   // mature, 30: passed
        answer(today - 6, 5, Rating::again, CardState::review, 25),  // mature, 7 and 30: failed
        answer(today - 6, 5, Rating::good, CardState::review, 25),   // not the first that day
        answer(today - 5, 6, Rating::good, CardState::review, 20),   // young, 7 and 30: passed
        answer(today - 4, 0, Rating::again, CardState::learning, 0),
        answer(today - 3, 6, Rating::again, CardState::review, 21),  // mature, 7 and 30: failed
        answer(today - 2, 3, Rating::again, CardState::review, 2),   // young, 7 and 30: failed
        // Yesterday nothing; today two answers.
        answer(today, 0, Rating::good, CardState::learning, 0),
        answer(today, 4, Rating::easy, CardState::review, 50),  // mature, 7 and 30: passed
    };
    input.unsaved = 2;
    return input;
}

TEST(Stats, EveryFigureOfAHandMadeHistory) {
    const learning::Stats stats = learning::compute_stats(hand_made());
    ASSERT_EQ(stats.by_dictionary.size(), 2u);
    const auto& a = stats.by_dictionary[0];
    // In the order new, learning, review, relearning: Cat is the one learning, Dog, Cow, Owl and
    // Bee are in review, and Pig is relearning.
    EXPECT_EQ((std::vector<std::uint64_t>{a.fresh, a.learning, a.review, a.relearning}),
              (std::vector<std::uint64_t>{10, 1, 4, 1}));
    const auto& b = stats.by_dictionary[1];
    EXPECT_EQ((std::vector<std::uint64_t>{b.fresh, b.learning, b.review, b.relearning}),
              (std::vector<std::uint64_t>{3, 0, 1, 0}));
    EXPECT_EQ(stats.total.fresh, 13u);
    EXPECT_EQ(stats.total.review, 5u);

    EXPECT_EQ(stats.due_today, 2u);     // Cat, and Pig overdue
    EXPECT_EQ(stats.due_tomorrow, 1u);  // Dog
    // The week is the seven days after today: Owl at +7 is in, while Cat and Pig, due already, are
    // not.
    EXPECT_EQ(stats.due_week, 3u);      // Dog, Cow, Owl
    std::vector<std::uint64_t> forecast(30, 0);
    // Index 0 is today and takes the overdue Pig with Cat. Fox, due in 40 days, falls past the end
    // and is dropped rather than added to the last day.
    forecast[0] = 2;
    forecast[1] = 1;
    forecast[5] = 1;
    forecast[7] = 1;
    forecast[29] = 1;
    EXPECT_EQ(stats.forecast, forecast);

    std::vector<std::uint64_t> reviews(30, 0);
    // Reviews run the other way, oldest first, with today at 29; an answer 11 days ago lands at
    // 18. All 13 answers inside the window are counted, both of a day's two included, and the one
    // 31 days ago is not.
    for (const std::int64_t ago : {11, 10, 9, 8, 7, 6, 6, 5, 4, 3, 2, 0, 0}) ++reviews[29 - ago];
    EXPECT_EQ(stats.reviews, reviews);

    const auto counted = [](const learning::Retention& r) {
        return std::to_string(r.passed) + "/" + std::to_string(r.total);
    };
    // The week is today and the six days before it. Young: passed 5 days ago, failed 2 days ago,
    // so 1/2. Mature: failed 6 and 3 days ago, passed today, so 1/3.
    EXPECT_EQ(counted(stats.young_week), "1/2");
    EXPECT_EQ(counted(stats.mature_week), "1/3");
    // The month adds the young passes of 11 and 8 days ago, giving 3/4, and the mature failure of
    // 10 and pass of 7 days ago, giving 2/5. The pass of 7 days ago was a "hard": only "again"
    // fails.
    EXPECT_EQ(counted(stats.young_month), "3/4");
    EXPECT_EQ(counted(stats.mature_month), "2/5");

    EXPECT_EQ(stats.current_streak, 1);   // today; yesterday had no answer
    EXPECT_EQ(stats.longest_streak, 10);  // eleven days ago to two days ago
    // Eight lapses make a leech and seven do not, so Bee is missing.
    ASSERT_EQ(stats.leeches.size(), 2u);
    EXPECT_EQ(stats.leeches[0].english, "Fox");
    EXPECT_EQ(stats.leeches[1].english, "Owl");
    EXPECT_EQ(stats.unsaved, 2u);
}

TEST(Stats, AStreakGoesOnFromYesterdayUntilTodayHasAnAnswer) {
    learning::StatsInput input;
    input.today = today;
    input.cards = {card("A", "Cat", CardState::review, today + 3)};
    for (const std::int64_t ago : {3, 2, 1}) {
        input.answers.push_back(answer(today - ago, 0, Rating::good, CardState::review, 3));
    }
    // Answers on the three days before today and none yet today: the streak stands at 3, since
    // today can still continue it.
    EXPECT_EQ(learning::compute_stats(input).current_streak, 3);
    input.today = today + 1;  // a day missed: no streak
    EXPECT_EQ(learning::compute_stats(input).current_streak, 0);
}

TEST(Stats, NoAnswersAtAll) {
    learning::StatsInput input;
    input.today = today;
    input.dictionaries = {{"A", 4}};
    const learning::Stats stats = learning::compute_stats(input);
    EXPECT_EQ(stats.total.fresh, 4u);
    EXPECT_EQ(stats.current_streak, 0);
    EXPECT_EQ(stats.longest_streak, 0);
    EXPECT_EQ(stats.young_month.total, 0u);
    // The function passed in returns its text unchanged, so the searches below meet the bare
    // words. The tests that follow do the same.
    const std::string text =
        learning::stats_text(stats, 30, [](const std::string& t, const char*) { return t; });
    EXPECT_NE(text.find("Seria: 0 dni, najdłuższa 0 dni"), std::string::npos) << text;
    // With no answers to divide by, a dash stands in place of a percentage.
    EXPECT_NE(text.find("młode (< 21 dni)      —"), std::string::npos) << text;
    EXPECT_NE(text.find("Pijawki: brak"), std::string::npos) << text;
}

TEST(Stats, CountsInTheTextTakeTheirPolishForm) {
    // Polish has one form for 1, another for 2 and a third for 5, and each row asks for one of
    // them in three places. The report names five dictionaries and counts the rest, so 6, 7 and 10
    // leave 1, 2 and 5 others.
    const struct {
        std::size_t dictionaries;
        std::int64_t streak;
        std::uint64_t unsaved;
        std::vector<std::string> shown;
    } cases[] = {
        {6, 1, 1, {"(i 1 inny słownik)", "Seria: 1 dzień", "1 niezapisana odpowiedź z testu"}},
        {7, 2, 2, {"(i 2 inne słowniki)", "Seria: 2 dni", "2 niezapisane odpowiedzi z testu"}},
        {10,
         5,
         5,
         {"(i 5 innych słowników)", "Seria: 5 dni", "5 niezapisanych odpowiedzi z testu"}},
    };
    for (const auto& c : cases) {
        // Filled in directly, without compute_stats, because only the wording is under test; the
        // other figures keep their defaults.
        learning::Stats stats;
        stats.by_dictionary.resize(c.dictionaries);
        stats.current_streak = c.streak;
        stats.unsaved = c.unsaved;
        const std::string text =
            learning::stats_text(stats, 30, [](const std::string& t, const char*) { return t; });
        for (const std::string& shown : c.shown) {
            EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
        }
    }
}

TEST(Stats, ChartsOfBlocksFitTheirWidth) {
    // `full` is the value a whole block stands for, the tallest column. Heights are eighths of it
    // rounded up: in the last case the columns sum to 3, 7 and 11, and 3 * 8 / 11 = 2.2 becomes 3
    // eighths, 7 * 8 / 11 = 5.1 becomes 6. A small value thus still shows, and a blank means zero.
    // Five values in a width of 4 go two to a column, giving three columns: 2, 4 and 4.
    const struct {
        std::vector<std::uint64_t> values;
        std::size_t width;
        const char* chart;
        std::uint64_t full;
    } cases[] = {
        {{}, 10, "", 0},
        {{0, 0, 0}, 10, "   ", 0},
        {{5}, 10, "█", 5},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, " ▁▂▃▄▅▆▇█", 8},
        {{1, 8}, 2, "▁█", 8},
        // One value more than the width: two values a column.
        {{1, 1, 2, 2, 4}, 4, "▄██", 4},
        {{1, 2, 3, 4, 5, 6}, 3, "▃▆█", 11},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the rows with 0 show that the function writes it
        // even when there is nothing to draw.
        std::uint64_t full = 99;
        EXPECT_EQ(learning::block_chart(c.values, c.width, full), c.chart);
        EXPECT_EQ(full, c.full);
    }
}

// Every row of the report fits 80 columns, and the report 24 rows, whatever the figures.
TEST(Stats, TheReportFitsATerminalOfEightyColumnsAndTwentyFourRows) {
    learning::StatsInput input = hand_made();
    for (int i = 0; i < 7; ++i) {
        input.dictionaries.emplace_back(
            "Słownik o bardzo długiej nazwie numer " + std::to_string(i), 123456789);
    }
    // Twelve more leeches, with 20 to 31 lapses and a long word each, so the rows that list words
    // have more than they can hold.
    for (int i = 0; i < 12; ++i) {
        input.cards.push_back(
            card("A", "Incomprehensibilities", CardState::relearning, today, 20 + i));
    }
    // From a single day to a year; 365 days cannot have a column each within 80, so several must
    // share one.
    for (const int days : {1, 30, 43, 44, 365}) {
        input.days = days;
        const std::string text =
            learning::stats_text(learning::compute_stats(input), days,
                                 [](const std::string& t, const char*) { return t; });
        std::istringstream lines(text);
        int rows = 0;
        for (std::string line; std::getline(lines, line); ++rows) {
            std::size_t columns = 0;
            // Counts characters, not bytes: a UTF-8 continuation byte has the top bits 10 and is
            // skipped. "ł" is C5 82, and only C5 adds a column. This equals the width because the
            // letters and blocks used here each fill one column.
            for (const char c : line) columns += (c & 0xC0) != 0x80;
            EXPECT_LE(columns, 80u) << days << ": " << line;
        }
        EXPECT_LE(rows, 24) << text;
    }
}

// A learner of three dictionaries with long words and fitted weights: the screen as it is
// printed, every row within 79 columns and the whole within 24 rows.
learning::StatsInput full_data_set() {
    learning::StatsInput input;
    input.today = today;
    input.days = 30;
    input.dictionaries = {{"A", 21'350}, {"B", 10'600}, {"Słówka z podręcznika do matury", 480}};
    // The lapses also set the due day, which shapes the forecast: two cards with 0 are due today,
    // one tomorrow, three in 3 days and one in 9. Hence "dziś 2, jutro 1" and 1 + 3 = 4 for the
    // week.
    const auto hard = [](const char* dictionary, const char* english, Direction direction,
                         int lapses, double difficulty) {
        CardNow made = card(dictionary, english, CardState::review, today + lapses, lapses);
        made.direction = direction;
        made.state.difficulty = difficulty;
        return made;
    };
    input.cards = {
        hard("A", "incomprehensibilities", Direction::english, 3, 7.5),
        hard("A", "antidisestablishmentarianism", Direction::polish, 3, 9.25),
        hard("B", "pneumonoultramicroscopicsilicovolcanoconiosis", Direction::english, 9, 6.0),
        hard("B", "cat", Direction::polish, 0, 9.9),
        hard("Słówka z podręcznika do matury", "thoroughfare", Direction::english, 1, 4.0),
        hard("Słówka z podręcznika do matury", "floccinaucinihilipilification", Direction::polish,
             3, 7.5),
        hard("A", "dog", Direction::english, 0, 2.0),
    };
    // One pass and one failure, both at short intervals: 50% for the young and a dash for the
    // mature. The two days in a row make the streak of 2.
    input.answers = {answer(today - 1, 0, Rating::good, CardState::review, 3),
                     answer(today, 6, Rating::again, CardState::review, 4)};
    // 12 minutes and 34 seconds; the report drops the seconds.
    input.time_today_ms = 754'000;
    input.retention = 0.85;
    input.fitted = learning::WeightsInUse{today - 3, 3293};
    return input;
}

TEST(Stats, TheScreenOfALearnerWithFittedWeights) {
    // The words with most lapses: 9 comes first, then the three with 3, where difficulty 9.25 goes
    // before the two at 7.5, and those two stand in the order of the input. "cat" has the highest
    // difficulty of all but no lapse, so it is not listed. The last column adds the begun cards to
    // the new ones: 21350 + 3 = 21353 for A.
    const std::string text =
        learning::stats_text(learning::compute_stats(full_data_set()), 30,
                             [](const std::string& t, const char*) { return t; });
    // The hardest: most lapses first, then the highest difficulty; long words cut so that all
    // five are shown. Dates under each chart's first and last column.
    EXPECT_EQ(text,
              "Karty                      nowe  w nauce powtórki ponownie              poznane\n"
              "A                         21350        0        3        0            3 z 21353\n"
              "B                         10600        0        2        0            2 z 10602\n"
              "Słówka z podręcznika…       480        0        2        0              2 z 482\n"
              "Razem                     32430        0        7        0            7 z 32437\n"
              "\n"
              "Do powtórki: dziś 2, jutro 1, w ciągu 7 dni 4\n"
              "Prognoza, 30 dni:       ▆▃ █     ▃                      █ = 3\n"
              "                        04.10.2024          02.11.2024\n"
              "Powtórki, 30 dni:                                   ██  █ = 1\n"
              "                        05.09.2024          04.10.2024\n"
              "\n"
              "Skuteczność             7 dni             30 dni\n"
              "  młode (< 21 dni)      50% (1 z 2)       50% (1 z 2)\n"
              "  dojrzałe              —                 —\n"
              "Seria: 2 dni, najdłuższa 2 dni; dziś nauki 12 min\n"
              "Najtrudniejsze: pneumonoultramic… (en, 9), antidisestablish… (pl, 3),\n"
              "  incomprehensibil… (en, 3), floccinaucinihil… (pl, 3), thoroughfare (en, 1)\n"
              "Pijawki: pneumonoultramicroscopicsilicovolcanoconiosis (en, 9)\n"
              "Wagi FSRS-6: dopasowane 01.10.2024 do 3293 odpowiedzi, retencja 85%\n");

    // With the defaults, a shorter window, and a lot of time today.
    learning::StatsInput input = full_data_set();
    input.fitted.reset();
    input.retention = 0.9;
    // One millisecond short of 2 h 6 min, which shows that minutes are cut and not rounded.
    input.time_today_ms = 2 * 3'600'000 + 5 * 60'000 + 59'999;
    // Both windows include today: the forecast runs to today + 6, the reviews start at today - 6.
    // Seven columns have no room for a date under each end, so the row gives the range instead.
    input.days = 7;
    const std::string week = learning::stats_text(
        learning::compute_stats(input), 7, [](const std::string& t, const char*) { return t; });
    for (const char* row :
         {"\n                        04.10.2024 – 10.10.2024\n",
          "\n                        28.09.2024 – 04.10.2024\n", "; dziś nauki 2 h 5 min\n",
          "\nWagi FSRS-6: domyślne, retencja 90%\n"}) {
        EXPECT_NE(week.find(row), std::string::npos) << row << week;
    }
}

TEST(Stats, TheSameFiguresForScripts) {
    learning::StatsInput input = hand_made();
    // Shortens the forecast and the daily reviews alone: the retention windows stay at 7 and 30
    // days, and the streak of 10 is still found.
    input.days = 2;
    const std::string tsv = learning::stats_tsv(learning::compute_stats(input));
    // Each line ends in its newline, so the whole value must match: a 20 would not pass for a 2.
    for (const char* line :
         {"cards.new\t13\n", "cards.A.review\t4\n", "cards.B.new\t3\n", "due.today\t2\n",
          "forecast.0\t2\n", "forecast.1\t1\n", "reviews.-1\t0\n", "reviews.0\t2\n",
          "retention.young.7.passed\t1\n", "retention.mature.30.total\t5\n", "streak.longest\t10\n",
          "leech.B.Fox.en\t9\n", "unsaved\t2\n"}) {
        EXPECT_NE(tsv.find(line), std::string::npos) << line << tsv;
    }
    // And the figures the screen's closing rows show.
    const std::string full = learning::stats_tsv(learning::compute_stats(full_data_set()));
    // Scripts get the values uncut: the whole word where the screen shortens it, milliseconds
    // instead of minutes, and the difficulty to six decimals.
    for (const char* line :
         {"cards.seen\t7\n", "cards.all\t32437\n", "cards.B.seen\t2\n", "cards.B.all\t10602\n",
          "date.today\t04.10.2024\n", "date.reviews.first\t05.09.2024\n",
          "date.forecast.last\t02.11.2024\n",
          "hardest.1.english\tpneumonoultramicroscopicsilicovolcanoconiosis\n",
          "hardest.2.dictionary\tA\n", "hardest.2.direction\tpl\n", "hardest.2.lapses\t3\n",
          "hardest.2.difficulty\t9.250000\n", "hardest.5.english\tthoroughfare\n",
          "time.today_ms\t754000\n", "weights\tfitted\n", "weights.fitted\t01.10.2024\n",
          "weights.answers\t3293\n", "retention.desired\t0.85\n"}) {
        EXPECT_NE(full.find(line), std::string::npos) << line << full;
    }
    // Five of the seven cards have lapsed; "cat" and "dog" have not, and get no place in the list.
    EXPECT_EQ(full.find("hardest.6."), std::string::npos);
}

}  // namespace
