// A review log full of garbage is read without harm: its good lines are taken, every other
// line is counted, the cards are those of its good lines alone, and the next answer is
// appended behind its whole lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "learning/cards.hpp"
#include "learning/garbage_log.hpp"
#include "learning/log_files.hpp"
#include "platform/cp852.hpp"
#include "support/screen_test.hpp"

namespace {

using learning::Direction;

// The fixture shares its name with the struct test::GarbageLog, so the log's type is written with
// its namespace throughout.
class GarbageLog : public test::ScreenTest {};

TEST_F(GarbageLog, TheGoodLinesAreTakenAndEveryOtherLineIsCounted) {
    const test::GarbageLog& log = test::garbage_log();
    std::filesystem::create_directory("Nauka");
    write("Nauka/phone.log", log.text);
    // Each view is turned into an Answer by kept(), because the comparison runs only after
    // read_logs has returned.
    std::vector<learning::Answer> answers;
    const learning::LogsRead read = learning::read_logs(
        [&](const learning::AnswerView& answer) { answers.push_back(answer.kept()); });
    EXPECT_EQ(read.unreadable, 0u);
    EXPECT_EQ(answers, log.answers);
    EXPECT_EQ(read.counts.reviews, log.answers.size());
    EXPECT_EQ(read.counts.bad_lines, log.bad_lines);
    // A floor under the equality above: the generator adds one bad line in each of its 100,000
    // passes and three long ones between them, 100,003 in all.
    EXPECT_GE(read.counts.bad_lines, 100'000u);
    // The log's last line has no line end; it counts as a cut log and is not part of bad_lines.
    EXPECT_EQ(read.cut_logs, 1u);
}

// Everything the cards are made of.
auto card_fields(const learning::StudyCard& card) {
    const learning::Card& s = card.state;
    // The tuple's element types are deduced without references, so the fields can be compared
    // after the cards they came from are gone.
    return std::tuple(platform::utf8_from_cp852(card.english),
                      learning::direction_name(card.direction), card.entries,
                      static_cast<int>(s.state), s.step, s.stability, s.difficulty, s.due_ms,
                      s.last_review_ms, s.last_review_day, s.reps, s.lapses, s.interval_days,
                      s.elapsed_days, card.seed, card.first_answer_ms);
}

TEST_F(GarbageLog, TheCardsAreThoseOfTheGoodLinesAlone) {
    const test::GarbageLog& log = test::garbage_log();
    // Dictionary A's entries, code page 852 as stored.
    std::vector<std::string> words;
    for (const char* word : {"Cat", "Dog", "Żółw"})
        words.push_back(platform::cp852_from_utf8(word));
    // Both texts go through the same words, settings and seed function, so a difference in the
    // result can come only from the text.
    const auto cards_of = [&](const std::string& text) {
        const learning::History history = learning::history_of("A", {text});
        std::size_t next = 0;
        const learning::DictionaryCards made = learning::dictionary_cards(
            history,
            [&]() -> std::optional<learning::EntryWord> {
                // One word for each call, then nullopt as the end; next is local to cards_of, so
                // the second text starts again at the first word.
                if (next == words.size()) return std::nullopt;
                const std::size_t entry = next++;
                return learning::EntryWord{100 * entry, words[entry]};
            },
            {Direction::polish, Direction::english}, std::nullopt, learning::SchedulerSettings{},
            [](std::int64_t) { return std::int64_t{0}; });
        // decltype does not evaluate front(), so an empty list of cards is no problem here.
        std::vector<decltype(card_fields(made.cards.front()))> cards;
        for (const auto& card : made.cards) cards.push_back(card_fields(card));
        return std::tuple(cards, made.answered, made.answers_replayed,
                          made.answers_to_missing_words);
    };
    const auto from_garbage = cards_of(log.text);
    // good_only has neither the cut last line nor the CR of the third good line, so equality
    // covers these too.
    EXPECT_EQ(from_garbage, cards_of(log.good_only));
    // Cat and Żółw answered in both directions between them, one answer to Gone passed over.
    EXPECT_EQ(std::get<1>(from_garbage), 3u);
    // House is missing from these words as well, but its answer belongs to dictionary B and is not
    // counted.
    EXPECT_EQ(std::get<3>(from_garbage), 1u);
}

TEST_F(GarbageLog, TheNextAnswerCutsTheLongCutLineOffAndLeavesTheGarbageAsItWas) {
    const test::GarbageLog& log = test::garbage_log();
    std::filesystem::create_directory("Nauka");
    write(learning::own_log_path(), log.text);
    // This time is 12 h 40 min after the last good answer, so the new answer comes last by time as
    // well as by place.
    const learning::Answer next{1765500000000,          "A", Direction::polish, "Dog",
                                learning::Rating::good, 900};
    ASSERT_EQ(learning::save_answer(next), learning::SaveOutcome::saved);
    const std::string after = read(learning::own_log_path());
    // The sum holds only if the whole cut line is gone and exactly one answer line, its line end
    // included, stands in its place.
    ASSERT_EQ(after.size(), log.whole_lines_end + learning::answer_line(next)->size());
    EXPECT_TRUE(after.starts_with(std::string_view(log.text).substr(0, log.whole_lines_end)));
    const learning::LogRead read = learning::read_log(after);
    EXPECT_EQ(read.reviews.size(), log.answers.size() + 1);
    EXPECT_EQ(read.reviews.back(), next);
    // The count is the same as before saving, since the removed line was never among the bad ones.
    EXPECT_EQ(read.counts.bad_lines, log.bad_lines);
    EXPECT_FALSE(read.counts.cut_short);
}

}  // namespace
