#include "learning/fsrs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "learning/fit_fixtures.hpp"

namespace {

using learning::Card;
using learning::CardState;
using learning::Rating;
using learning::Review;
using learning::SchedulerSettings;

constexpr std::int64_t minute_ms = 60'000;
constexpr std::int64_t hour_ms = 60 * minute_ms;
constexpr std::int64_t day_ms = 24 * hour_ms;

// One review of the reference traces: its inputs and what the reference scheduler made of it.
struct TraceStep {
    int card = 0;
    std::int64_t time_ms = 0;
    int rating = 0;
    double retrievability = 0.0;  // before the review
    std::string state;
    int step = 0;
    double stability = 0.0;
    double difficulty = 0.0;
    std::int64_t due_ms = 0;
    int scheduled_days = 0;
    std::int64_t elapsed_days = 0;
    int reps = 0;
    int lapses = 0;
    std::int64_t last_review_ms = 0;
};

std::vector<TraceStep> read_traces(const char* name) {
    std::vector<TraceStep> steps;
    for (const auto& c : test::fixture_rows(name)) {
        if (c.size() != 15) {
            ADD_FAILURE() << "a trace row of " << c.size() << " cells";
            continue;
        }
        steps.push_back({std::stoi(c[0]), std::stoll(c[2]), std::stoi(c[3]), std::stod(c[4]), c[5],
                         std::stoi(c[6]), std::stod(c[7]), std::stod(c[8]), std::stoll(c[9]),
                         std::stoi(c[10]), std::stoll(c[11]), std::stoi(c[12]), std::stoi(c[13]),
                         std::stoll(c[14])});
    }
    return steps;
}

double relative_difference(double ours, double theirs) {
    return std::abs(ours - theirs) / std::max(std::abs(theirs), 1e-300);
}

SchedulerSettings without_fuzz() {
    SchedulerSettings settings;
    settings.fuzz = false;
    return settings;
}

// A review on the clock of UTC, where the learner's day is the calendar day for reviews from
// 4 a.m. on.
Review utc_review(std::int64_t time_ms, Rating rating) {
    return {time_ms, learning::learner_day(time_ms, 0), rating};
}

// The weights a trace file was made with: the numbers after ", w " in its comment that names
// the settings.
learning::Weights trace_weights(const char* name) {
    std::ifstream in(test::fixture_path(name));
    learning::Weights w{};
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(", w ");
        if (!line.starts_with("# request_retention") || at == std::string::npos) continue;
        std::istringstream numbers(line.substr(at + 4));
        std::size_t count = 0;
        while (count < w.size() && numbers >> w[count]) ++count;
        EXPECT_EQ(count, w.size()) << name;
        return w;
    }
    ADD_FAILURE() << "no weights in " << name;
    return w;
}

// The traces hold every review of at least 20 cards of 30 reviews each, replayed by the
// reference scheduler with fuzz off, with its default settings and with the weights the
// reference optimiser fitted to a learner; reviews fall between 4 a.m. and midnight UTC. Each
// review is checked after the same reviews replayed here with the same weights.
class FsrsReference : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Weights, FsrsReference,
                         testing::Values("fsrs_reference_traces.tsv",
                                         "fsrs_reference_traces_fitted.tsv"));

TEST_P(FsrsReference, EveryTraceReviewAgrees) {
    const std::vector<TraceStep> trace = read_traces(GetParam());
    std::map<int, int> reviews_per_card;
    for (const TraceStep& t : trace) ++reviews_per_card[t.card];
    ASSERT_GE(reviews_per_card.size(), 20U);
    for (const auto& [card, count] : reviews_per_card) ASSERT_GE(count, 30) << "card " << card;

    SchedulerSettings settings = without_fuzz();
    settings.w = trace_weights(GetParam());
    EXPECT_EQ(settings.w == learning::default_weights,
              std::string(GetParam()) == "fsrs_reference_traces.tsv");
    std::map<int, Card> cards;
    double worst_stability = 0.0;
    double worst_difficulty = 0.0;
    double worst_retrievability = 0.0;
    int intervals = 0;
    int past_maximum = 0;
    for (const TraceStep& t : trace) {
        SCOPED_TRACE(testing::Message() << "card " << t.card << ", review " << t.reps);
        Card& card = cards[t.card];
        const Review review = utc_review(t.time_ms, *learning::rating_from_number(t.rating));
        const double r = learning::retrievability(card, review.time_ms, settings);
        worst_retrievability = std::max(worst_retrievability, std::abs(r - t.retrievability));
        EXPECT_NEAR(r, t.retrievability, 1e-6);

        card = learning::review_card(card, review, settings, 0);
        EXPECT_EQ(state_name(card.state), t.state);
        EXPECT_EQ(card.step, t.step);
        const double ds = relative_difference(card.stability, t.stability);
        const double dd = relative_difference(card.difficulty, t.difficulty);
        worst_stability = std::max(worst_stability, ds);
        worst_difficulty = std::max(worst_difficulty, dd);
        EXPECT_LE(ds, 1e-4) << card.stability << " against " << t.stability;
        EXPECT_LE(dd, 1e-4) << card.difficulty << " against " << t.difficulty;
        EXPECT_EQ(card.elapsed_days, t.elapsed_days);
        EXPECT_EQ(card.reps, t.reps);
        EXPECT_EQ(card.lapses, t.lapses);
        EXPECT_EQ(card.last_review_ms, t.last_review_ms);
        ++intervals;
        if (t.scheduled_days > settings.maximum_interval) ++past_maximum;
        EXPECT_EQ(card.interval_days, t.scheduled_days);
        EXPECT_EQ(card.due_ms, t.due_ms);
    }
    std::cout << GetParam() << ": FSRS reference agreement over " << trace.size() << " reviews of "
              << cards.size() << " cards: stability within " << worst_stability
              << " relative, difficulty within " << worst_difficulty << ", retrievability within "
              << worst_retrievability << "; " << intervals << " intervals and due times identical ("
              << past_maximum
              << " a day or two past the maximum, as the reference keeps Hard < Good < Easy)\n";
}

// The ranges a fuzzed interval is drawn from, against the reference's for the same interval,
// days elapsed and maximum.
TEST(FsrsFuzzReference, FuzzRangesAgree) {
    const auto rows = test::fixture_rows("fsrs_reference_fuzz_ranges.tsv");
    ASSERT_GE(rows.size(), 100U);
    for (const auto& c : rows) {
        ASSERT_EQ(c.size(), 5U);
        const int interval = std::stoi(c[0]);
        const std::int64_t elapsed = std::stoll(c[1]);
        const int maximum = std::stoi(c[2]);
        const learning::FuzzRange range = learning::fuzz_range(interval, elapsed, maximum);
        EXPECT_EQ(range.min_days, std::stoi(c[3]))
            << "interval " << interval << ", elapsed " << elapsed << ", maximum " << maximum;
        EXPECT_EQ(range.max_days, std::stoi(c[4]))
            << "interval " << interval << ", elapsed " << elapsed << ", maximum " << maximum;
    }
}

TEST(FsrsSettings, RetentionIsSettableFrom70To97Percent) {
    struct Case {
        double retention;
        bool valid;
    };
    const Case cases[] = {
        {0.70, true},          {0.90, true},
        {0.97, true},          {0.6999, false},
        {0.9701, false},       {0.0, false},
        {1.0, false},          {-0.9, false},
        {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(learning::valid_retention(c.retention), c.valid) << c.retention;
    }
}

// Retention shapes the interval: higher retention, shorter intervals; a retention outside
// the settable range is used as its nearest bound, never as it stands.
TEST(FsrsSettings, IntervalFollowsRetentionWithinItsBounds) {
    const auto interval = [](double retention) {
        SchedulerSettings settings;
        settings.desired_retention = retention;
        return learning::next_interval(100.0, settings);
    };
    EXPECT_EQ(interval(0.90), 100);  // the stability is the interval at 90%
    EXPECT_LT(interval(0.97), interval(0.90));
    EXPECT_GT(interval(0.70), interval(0.90));
    EXPECT_EQ(interval(0.999), interval(0.97));
    EXPECT_EQ(interval(0.10), interval(0.70));
    EXPECT_EQ(interval(std::nan("")), interval(0.90));
}

TEST(FsrsSettings, IntervalIsRoundedAndKeptWithinOneDayAndTheMaximum) {
    struct Case {
        double stability;
        int maximum;
        int days;
    };
    const Case cases[] = {
        {0.001, 36500, 1}, {0.4, 36500, 1},       {1.49, 36500, 1},  {1.5, 36500, 2},
        {2.51, 36500, 3},  {36500, 36500, 36500}, {500.0, 100, 100}, {5.0, 0, 1},
    };
    for (const Case& c : cases) {
        SchedulerSettings settings;
        settings.maximum_interval = c.maximum;
        EXPECT_EQ(learning::next_interval(c.stability, settings), c.days)
            << "stability " << c.stability << ", maximum " << c.maximum;
    }
}

// Good and Easy in review are kept a day above the rating below them, as in the reference:
// at the maximum interval that takes them a day or two past it, and never further.
TEST(FsrsSettings, AtTheMaximumIntervalOnlyTheOrderOfTheRatingsGoesPastIt) {
    for (const bool fuzz : {false, true}) {
        SchedulerSettings settings;
        settings.fuzz = fuzz;
        settings.maximum_interval = 30;
        for (const Rating rating : {Rating::hard, Rating::good, Rating::easy}) {
            SCOPED_TRACE(testing::Message()
                         << "rating " << static_cast<int>(rating) << (fuzz ? ", fuzz" : ""));
            const int beyond = static_cast<int>(rating) - static_cast<int>(Rating::hard);
            Card card;
            std::int64_t time = 1'700'000'000'000 - 1'700'000'000'000 % day_ms + 10 * hour_ms;
            for (int n = 0; n < 20; ++n) {
                card = learning::review_card(card, utc_review(time, rating), settings, 42);
                EXPECT_LE(card.interval_days, 30 + beyond);
                EXPECT_LE(card.due_ms - time, (30 + beyond) * day_ms);
                time = std::max(card.due_ms, time + minute_ms);
            }
            if (rating != Rating::hard) {
                EXPECT_GE(card.interval_days, 30);
            }
        }
    }
}

// Without learning or relearning steps every rating schedules in days, a lapse included.
TEST(FsrsSettings, WithoutStepsEveryCardIsScheduledInDays) {
    SchedulerSettings settings = without_fuzz();
    settings.learning_steps.clear();
    settings.relearning_steps.clear();
    std::int64_t time = 20177 * day_ms + 9 * hour_ms;
    Card card;
    for (const Rating rating : {Rating::again, Rating::good, Rating::again, Rating::hard}) {
        card = learning::review_card(card, utc_review(time, rating), settings, 0);
        EXPECT_EQ(card.state, CardState::review);
        EXPECT_GE(card.interval_days, 1);
        EXPECT_EQ(card.due_ms, time + card.interval_days * day_ms);
        time = card.due_ms;
    }
    EXPECT_EQ(card.lapses, 1);  // the first Again was of a new card, not a lapse
}

TEST(FsrsRatings, OnlyOneToFourAreRatings) {
    for (const long long n : {-1LL, 0LL, 5LL, 256LL + 3LL}) {
        EXPECT_FALSE(learning::rating_from_number(n)) << n;
    }
    for (const long long n : {1LL, 2LL, 3LL, 4LL}) {
        ASSERT_TRUE(learning::rating_from_number(n));
        EXPECT_EQ(static_cast<int>(*learning::rating_from_number(n)), n);
    }
}

// The learner's day begins at 4 a.m. local time; the offset from UTC is the caller's, so a
// change to or from summer time moves the boundary with it.
TEST(FsrsDays, LearnersDayBeginsAt4AmLocalTime) {
    struct Case {
        const char* what;
        std::int64_t time_ms;
        std::int64_t offset_ms;
        std::int64_t day;
    };
    const std::int64_t mar30 = 20177 * day_ms;  // 2025-03-30 00:00 UTC
    const std::int64_t oct26 = 20387 * day_ms;  // 2025-10-26 00:00 UTC
    const Case cases[] = {
        {"UTC 04:00", mar30 + 4 * hour_ms, 0, 20177},
        {"UTC 03:59:59.999", mar30 + 4 * hour_ms - 1, 0, 20176},
        {"UTC 23:59", mar30 + 24 * hour_ms - minute_ms, 0, 20177},
        {"Warsaw, winter, 23:00 local", mar30 - 2 * hour_ms, hour_ms, 20176},
        {"Warsaw, first summer hour, 03:30 local", mar30 + 90 * minute_ms, 2 * hour_ms, 20176},
        {"Warsaw, summer, 04:30 local", mar30 + 150 * minute_ms, 2 * hour_ms, 20177},
        {"Warsaw, last summer hour, 02:30 local", oct26 + 30 * minute_ms, 2 * hour_ms, 20386},
        {"Warsaw, winter again, 02:30 local", oct26 + 90 * minute_ms, hour_ms, 20386},
        {"Warsaw, winter again, 04:30 local", oct26 + 210 * minute_ms, hour_ms, 20387},
        {"New York, 03:30 local", mar30 + 510 * minute_ms, -5 * hour_ms, 20176},
        {"New York, 04:00 local", mar30 + 540 * minute_ms, -5 * hour_ms, 20177},
        {"Kiritimati, 04:00 local", mar30 - 10 * hour_ms, 14 * hour_ms, 20177},
        {"before 1970", -1, 0, -1},
        {"1970-01-01 03:00 UTC", 3 * hour_ms, 0, -1},
        {"1970-01-01 04:00 UTC", 4 * hour_ms, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(learning::learner_day(c.time_ms, c.offset_ms), c.day) << c.what;
    }
}

// Two reviews on the learner's same day take the same-day formula; the night belongs to the
// evening before, so only a review after 4 a.m. counts a day.
TEST(FsrsDays, ElapsedDaysCountLearnersDays) {
    const SchedulerSettings settings = without_fuzz();
    const std::int64_t evening = 20177 * day_ms + 23 * hour_ms;  // 23:00 local (UTC)
    struct Case {
        std::int64_t next_ms;
        std::int64_t elapsed_days;
    };
    const Case cases[] = {
        {evening + 4 * hour_ms + 59 * minute_ms, 0},  // 03:59 the next morning
        {evening + 5 * hour_ms, 1},                   // 04:00 the next morning
        {evening + 29 * hour_ms, 2},                  // 04:00 the morning after
        {evening - hour_ms, 0},                       // out of order: counts as the same day
    };
    for (const Case& c : cases) {
        Card card = learning::review_card({}, utc_review(evening, Rating::good), settings, 0);
        card = learning::review_card(card, utc_review(c.next_ms, Rating::good), settings, 0);
        EXPECT_EQ(card.elapsed_days, c.elapsed_days) << c.next_ms - evening << " ms later";
        EXPECT_EQ(card.last_review_ms, std::max(evening, c.next_ms));
    }
}

TEST(FsrsRetrievability, IsNilBeforeTheFirstReviewAndWholeWithinADayOfIt) {
    const SchedulerSettings settings = without_fuzz();
    const std::int64_t reviewed = 20177 * day_ms + 22 * hour_ms;
    Card card;
    EXPECT_EQ(learning::retrievability(card, reviewed, settings), 0.0);
    card = learning::review_card(card, utc_review(reviewed, Rating::good), settings, 0);
    for (const std::int64_t later : {std::int64_t{0}, -day_ms, day_ms - 1}) {
        EXPECT_EQ(learning::retrievability(card, reviewed + later, settings), 1.0) << later;
    }
    double previous = 1.0;
    for (const std::int64_t days : {1, 3, 20, 800, 80000}) {
        const double r = learning::retrievability(card, reviewed + days * day_ms, settings);
        EXPECT_LT(r, previous) << days << " days later";
        EXPECT_GT(r, 0.0) << days << " days later";
        previous = r;
    }
}

// A card of 40 reviews, a few a day, replayed with fuzz on.
std::vector<Review> busy_card() {
    std::vector<Review> reviews;
    std::int64_t time = 20177 * day_ms + 9 * hour_ms;
    const Rating ratings[] = {Rating::good, Rating::good,  Rating::easy, Rating::hard,
                              Rating::good, Rating::again, Rating::good, Rating::easy};
    for (int n = 0; n < 40; ++n) {
        reviews.push_back(utc_review(time, ratings[n % 8]));
        time += (n % 3 == 0 ? 20 * minute_ms : (n % 11 + 1) * day_ms + 7 * minute_ms);
    }
    return reviews;
}

// Fuzz moves only the due date: stability, difficulty and the interval before fuzz are those
// of the same reviews without it, and the date lies within the fuzz range of that interval.
TEST(FsrsFuzz, MovesOnlyTheDueDateWithinItsRange) {
    SchedulerSettings fuzzed;
    fuzzed.fuzz = true;
    const SchedulerSettings plain = without_fuzz();
    const std::uint64_t seed = learning::card_fuzz_seed("A\ten\tbook");
    Card with_fuzz;
    Card without;
    int moved = 0;
    for (const Review& review : busy_card()) {
        with_fuzz = learning::review_card(with_fuzz, review, fuzzed, seed);
        without = learning::review_card(without, review, plain, seed);
        EXPECT_EQ(with_fuzz.stability, without.stability);
        EXPECT_EQ(with_fuzz.difficulty, without.difficulty);
        EXPECT_EQ(with_fuzz.state, without.state);
        EXPECT_EQ(with_fuzz.interval_days, without.interval_days);
        if (with_fuzz.state != CardState::review) {
            EXPECT_EQ(with_fuzz.due_ms, without.due_ms);
            continue;
        }
        const std::int64_t days = (with_fuzz.due_ms - review.time_ms) / day_ms;
        EXPECT_EQ(with_fuzz.due_ms - review.time_ms, days * day_ms);
        if (with_fuzz.interval_days < 3) {
            EXPECT_EQ(days, with_fuzz.interval_days);
            continue;
        }
        const learning::FuzzRange range = learning::fuzz_range(
            with_fuzz.interval_days, with_fuzz.elapsed_days, fuzzed.maximum_interval);
        // Good and Easy may be lifted a day above the fuzzed rating below them.
        EXPECT_GE(days, range.min_days);
        EXPECT_LE(days, range.max_days + 2);
        moved += days != with_fuzz.interval_days;
    }
    EXPECT_GT(moved, 0) << "fuzz never moved a date";
}

// Replaying a card's log gives the same dates in every run and on every system: the draw
// depends only on the card's name and its review count.
TEST(FsrsFuzz, ReplayGivesTheSameDatesEveryTime) {
    SchedulerSettings settings;
    settings.fuzz = true;
    const std::vector<Review> reviews = busy_card();
    const std::uint64_t seed = learning::card_fuzz_seed("A\ten\tbook");
    const Card first = learning::replay(reviews, settings, seed);
    const Card again = learning::replay(reviews, settings, learning::card_fuzz_seed("A\ten\tbook"));
    EXPECT_EQ(first.due_ms, again.due_ms);
    // Pinned: a change to the seed or the draw would move every learner's dates.
    EXPECT_EQ(seed, 0xB84C63536724EF76ULL);
    EXPECT_EQ(first.due_ms, 1'757'348'520'000);  // 2025-09-08 16:22 UTC
    EXPECT_NE(learning::card_fuzz_seed("A\ten\tbook"), learning::card_fuzz_seed("A\tpl\tbook"));
}

// A replay schedules only a card's last review, since nothing of a later review depends on
// the interval and due date of an earlier one: after any number of reviews it stands exactly
// where reviewing each in full leaves it.
TEST(FsrsReplay, EndsWhereReviewingEachInFullEnds) {
    std::map<int, std::vector<Review>> traces;
    for (const TraceStep& t : read_traces("fsrs_reference_traces.tsv")) {
        traces[t.card].push_back(utc_review(t.time_ms, *learning::rating_from_number(t.rating)));
    }
    std::vector<std::vector<Review>> cards{busy_card()};
    for (const auto& [card, reviews] : traces) cards.push_back(reviews);
    SchedulerSettings without_steps;
    without_steps.learning_steps.clear();
    without_steps.relearning_steps.clear();
    for (const SchedulerSettings& settings : {SchedulerSettings{}, without_fuzz(), without_steps}) {
        for (const std::vector<Review>& reviews : cards) {
            Card in_full;
            for (std::size_t n = 1; n <= reviews.size(); ++n) {
                in_full = learning::review_card(in_full, reviews[n - 1], settings, 7);
                const Card replayed = learning::replay(std::span(reviews).first(n), settings, 7);
                ASSERT_EQ(replayed, in_full) << "after " << n << " reviews";
            }
        }
    }
}

// Every day of a fuzz range is drawn, and none outside it, across cards and review counts.
TEST(FsrsFuzz, DrawsEveryDayOfItsRangeAndNoOther) {
    struct Case {
        int interval;
        std::int64_t elapsed;
    };
    for (const Case c : {Case{3, 0}, Case{8, 3}, Case{30, 30}, Case{400, 380}, Case{36500, 1}}) {
        const learning::FuzzRange range = learning::fuzz_range(c.interval, c.elapsed, 36500);
        std::set<int> drawn;
        for (int card = 0; card < 100; ++card) {
            const std::uint64_t seed = learning::card_fuzz_seed("card " + std::to_string(card));
            for (int reps = 0; reps < 30; ++reps) {
                drawn.insert(learning::fuzzed_interval(c.interval, c.elapsed, 36500, seed, reps));
            }
        }
        EXPECT_GE(*drawn.begin(), range.min_days) << "interval " << c.interval;
        EXPECT_LE(*drawn.rbegin(), range.max_days) << "interval " << c.interval;
        if (range.max_days - range.min_days < 100) {
            EXPECT_EQ(static_cast<int>(drawn.size()), range.max_days - range.min_days + 1)
                << "interval " << c.interval;
        }
    }
    // Intervals of one and two days are never fuzzed.
    for (int reps = 0; reps < 20; ++reps) {
        EXPECT_EQ(learning::fuzzed_interval(1, 0, 36500, 7, reps), 1);
        EXPECT_EQ(learning::fuzzed_interval(2, 0, 36500, 7, reps), 2);
    }
}

// Times and days from a damaged log at the ends of their range, and settings at the ends of
// theirs: no overflow, and the card stays a card (finite stability and difficulty within their
// bounds, due no earlier than its last review).
TEST(FsrsHostileInput, ExtremeTimesDaysAndSettingsLeaveASaneCard) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    const Review reviews[] = {
        {bottom, bottom, Rating::good}, {top, top, Rating::easy},        {0, 0, Rating::again},
        {top, top, Rating::good},       {top - 1, bottom, Rating::hard}, {top, top, Rating::again},
        {top, top, Rating::easy},       {top, top, Rating::easy},
    };
    for (const int maximum : {36500, 0, std::numeric_limits<int>::max()}) {
        for (const bool fuzz : {false, true}) {
            SCOPED_TRACE(testing::Message() << "maximum " << maximum << (fuzz ? ", fuzz" : ""));
            SchedulerSettings settings;
            settings.fuzz = fuzz;
            settings.maximum_interval = maximum;
            settings.desired_retention = 0.70;
            const Card card = learning::replay(reviews, settings, 99);
            EXPECT_TRUE(std::isfinite(card.stability));
            EXPECT_GE(card.stability, 0.001);
            EXPECT_LE(card.stability, 36500.0);
            EXPECT_GE(card.difficulty, 1.0);
            EXPECT_LE(card.difficulty, 10.0);
            EXPECT_EQ(card.last_review_ms, top);
            EXPECT_EQ(card.due_ms, top);
            EXPECT_GE(card.interval_days, 1);
            for (const std::int64_t at : {bottom, std::int64_t{0}, top}) {
                const double r = learning::retrievability(card, at, settings);
                EXPECT_TRUE(r >= 0.0 && r <= 1.0) << r;
            }
        }
    }
    EXPECT_GE(learning::learner_day(top, top), 0);
    EXPECT_LE(learning::learner_day(bottom, bottom), 0);
}

}  // namespace
