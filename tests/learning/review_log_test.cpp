// The review log's lines: written so that they read back, read without trusting them.
#include "learning/review_log.hpp"

#include <gtest/gtest.h>

namespace {

using learning::Answer;
using learning::Direction;
using learning::Rating;

// Builds an answer that is sound by default, so that a test spells out only the field it spoils.
Answer review(std::int64_t time_ms, std::string english, Rating rating = Rating::good,
              std::string dictionary = "A", Direction direction = Direction::english) {
    return {time_ms, std::move(dictionary), direction, std::move(english), rating, 1500};
}

// Copies the view's text into strings of its own, so that the result can be compared with an
// Answer and kept after the callback that was given the view has returned.
Answer owned(const learning::AnswerView& view) {
    return {view.time_ms,   std::string(view.dictionary),
            view.direction, std::string(view.english),
            view.rating,    view.answer_ms};
}

// The fields are separated by tabs, in the order time, dictionary, direction, word, rating, answer
// time. Hard is written as 2, Polish as pl, and an answer time of 0 is kept as it is.
TEST(ReviewLog, ALineReadsBackAsTheReviewItWasWrittenFrom) {
    const Answer written{1765000000123, "Zwierzęta", Direction::polish, "Żółw", Rating::hard, 0};
    const auto line = learning::answer_line(written);
    ASSERT_TRUE(line);
    EXPECT_EQ(*line, "1765000000123\tZwierzęta\tpl\tŻółw\t2\t0\n");
    // parse_answer is given the line without its line feed, so the last character is dropped. The
    // string behind line lives until the comparison below, so nothing read from it can dangle.
    const auto read = learning::parse_answer(std::string_view(*line).substr(0, line->size() - 1));
    ASSERT_TRUE(read);
    EXPECT_EQ(owned(*read), written);
}

TEST(ReviewLog, AReviewThatCouldNotReadBackIsNotWritten) {
    // Each answer has one fault. The tab would split the word into two fields and the line feed
    // would end the line early; \xe9 begins a longer UTF-8 sequence that nothing completes, and 5
    // is past the last rating.
    Answer tab = review(1, "Cat\tDog");
    Answer line_end = review(1, "Cat\n");
    Answer empty = review(1, "");
    Answer no_dictionary = review(1, "Cat", Rating::good, "");
    Answer bad_utf8 = review(1, "Caf\xe9");
    Answer negative = review(-1, "Cat");
    Answer rating = review(1, "Cat", static_cast<Rating>(5));
    for (const Answer& r : {tab, line_end, empty, no_dictionary, bad_utf8, negative, rating}) {
        EXPECT_FALSE(learning::answer_line(r)) << r.english;
    }
}

TEST(ReviewLog, LinesThatDoNotParse) {
    // Apart from the empty one, each is the sound line "1 A en Cat 3 0" (tabs between fields) with
    // one thing changed, so each refusal has a single cause. Numbers are digits alone: a sign, a
    // blank or an exponent spoils them.
    const char* lines[] = {
        "",
        "1\tA\ten\tCat\t3",        // five fields
        "1\tA\ten\tCat\t3\t0\t0",  // seven
        "-1\tA\ten\tCat\t3\t0",    // a sign
        "+1\tA\ten\tCat\t3\t0",
        " 1\tA\ten\tCat\t3\t0",  // a blank
        "1e3\tA\ten\tCat\t3\t0",
        "99999999999999999999\tA\ten\tCat\t3\t0",  // out of range
        "1\tA\tEN\tCat\t3\t0",                     // direction
        "1\tA\ten\tCat\t0\t0",                     // rating
        "1\tA\ten\tCat\t5\t0",
        "1\tA\ten\t\t3\t0",        // no word
        "1\t\ten\tCat\t3\t0",      // no dictionary
        "1\tA\ten\tCa\xff\t3\t0",  // not UTF-8
        "1\tA\ten\tCat\t3\t",      // no answer time
    };
    for (const char* line : lines) EXPECT_FALSE(learning::parse_answer(line)) << line;
    // Without its carriage return this is the sound line the cases above were varied from, so its
    // being read also shows that they fail for what was changed in them.
    EXPECT_TRUE(learning::parse_answer("1\tA\ten\tCat\t3\t0\r"));  // a CR LF line end
}

TEST(ReviewLog, ReadingCountsBadLinesAndIgnoresALineCutShort) {
    const std::string text = std::string(learning::log_first_line) +
                             "10\tA\ten\tCat\t3\t800\n"
                             "garbage\n"
                             "# a comment\n"
                             "\n"
                             "20\tB\tpl\tDog\t1\t0\n"
                             "30\tA\ten\tHor";
    const auto read = learning::read_log(text);
    // The answer of the unfinished last line must not appear here, since its word may be only the
    // beginning of the one meant.
    EXPECT_EQ(read.reviews,
              (std::vector<Answer>{{10, "A", Direction::english, "Cat", Rating::good, 800},
                                   {20, "B", Direction::polish, "Dog", Rating::again, 0}}));
    EXPECT_EQ(read.counts.reviews, 2u);
    // The two are "garbage" and the blank line. The lines beginning with '#' are not counted, and
    // the unfinished last line is reported by cut_short instead.
    EXPECT_EQ(read.counts.bad_lines, 2u);
    EXPECT_TRUE(read.counts.cut_short);
    // An empty log has no begun line, so nothing in it was cut short.
    EXPECT_FALSE(learning::read_log("").counts.cut_short);
}

// A correction names its answer by the fields of the answer's line, and is a line that a
// reader knowing only answers counts as one that does not parse.
TEST(ReviewLog, CorrectionsReadBackAndAreNoAnswers) {
    using learning::Correction;
    const Correction overridden{1765000000123, "Zwierzęta",  Direction::polish,
                                "Żółw",        Rating::good, 1765000004567};
    const Correction withdrawn{1765000000123, "A",          Direction::english,
                               "Cat",         std::nullopt, 1765000009999};
    // Whether there is a rating picks the form: with one the line is an override of seven fields,
    // without one an undo of six. The first time is that of the answer corrected, the last the
    // correction's own.
    const struct {
        Correction correction;
        const char* line;
    } cases[] = {
        {overridden, "override\t1765000000123\tZwierzęta\tpl\tŻółw\t3\t1765000004567\n"},
        {withdrawn, "undo\t1765000000123\tA\ten\tCat\t1765000009999\n"},
    };
    for (const auto& c : cases) {
        const auto line = learning::correction_line(c.correction);
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, c.line);
        const std::string_view text = std::string_view(*line).substr(0, line->size() - 1);
        const auto read = learning::parse_correction(text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->kept(), c.correction);
        // An undo has six fields, as an answer has, so the number of fields cannot tell them
        // apart; its first field, a word where an answer has its time, does.
        EXPECT_FALSE(learning::parse_answer(text));
    }
    // Each fault is put into a fresh copy of a sound correction, so that the two are tested apart.
    Correction unreadable = withdrawn;
    unreadable.english = "Cat\tDog";
    EXPECT_FALSE(learning::correction_line(unreadable));
    unreadable = overridden;
    // A rating that is present but out of range is refused, and not written as an undo, which is
    // the form for no rating.
    unreadable.rating = static_cast<Rating>(0);
    EXPECT_FALSE(learning::correction_line(unreadable));
}

TEST(ReviewLog, CorrectionLinesThatDoNotParse) {
    // The first field must match exactly, capitals included, and it fixes how many fields follow:
    // an override without its rating is not taken for an undo, nor an undo with a rating for an
    // override.
    const char* lines[] = {
        "override\t1\tA\ten\tCat\t3",     // no time of its own
        "override\t1\tA\ten\tCat\t0\t9",  // rating
        "override\t1\tA\ten\tCat\t9",     // six fields
        "undo\t1\tA\ten\tCat\t3\t9",      // seven
        "undo\tx\tA\ten\tCat\t9",         // time
        "undo\t1\tA\tEN\tCat\t9",         // direction
        "undo\t1\tA\ten\t\t9",            // no word
        "redo\t1\tA\ten\tCat\t9",         // not a correction
        "Override\t1\tA\ten\tCat\t3\t9", "undo\t1\tA\ten\tCat\t-9",
        "1\tA\ten\tCat\t3\t0",  // an answer
    };
    for (const char* line : lines) EXPECT_FALSE(learning::parse_correction(line)) << line;
    EXPECT_TRUE(learning::parse_correction("undo\t1\tA\ten\tCat\t9\r"));
}

TEST(ReviewLog, ReadingCountsCorrectionsAndGivesThemToWhoeverTakesThem) {
    const std::string text = std::string(learning::log_first_line) +
                             "10\tA\ten\tCat\t1\t800\n"
                             "override\t10\tA\ten\tCat\t3\t12\n"
                             "garbage\n"
                             "undo\t10\tA\ten\tCat\t15\n";
    const auto read = learning::read_log(text);
    // The undo names this very answer, yet the answer is still handed over: reading reports
    // corrections and leaves applying them to the caller.
    EXPECT_EQ(read.reviews.size(), 1u);
    EXPECT_EQ(read.counts.corrections, 2u);
    EXPECT_EQ(read.counts.bad_lines, 1u);
    ASSERT_EQ(read.corrections.size(), 2u);
    // The corrections come in the order of the log, the override with its 3 read as Good, then the
    // undo with no rating.
    EXPECT_EQ(read.corrections[0].rating, Rating::good);
    EXPECT_EQ(read.corrections[1].rating, std::nullopt);
    // A reader of answers alone passes the corrections over, and does not count them as bad.
    std::uint64_t answers = 0;
    // This form takes a callback for answers only; the corrections still show in the counts, so a
    // caller can learn that there were some.
    const auto counts = learning::read_log(text, [&](const learning::AnswerView&) { ++answers; });
    EXPECT_EQ(answers, 1u);
    EXPECT_EQ(counts.bad_lines, 1u);
    EXPECT_EQ(counts.corrections, 2u);
}

// A log is read a block at a time: wherever the blocks end, the reviews and the counts are
// those of the whole text.
TEST(ReviewLog, ALogReadInPiecesReadsAsAWhole) {
    // The text has places where a cut could do harm: between CR and LF, inside the two-byte Polish
    // letters, at a blank line and in an unfinished last line.
    const std::string text = std::string(learning::log_first_line) +
                             "10\tA\ten\tCat\t3\t800\r\n"
                             "garbage\n"
                             "# a comment\n"
                             "20\tZwierzęta\tpl\tŻółw\t1\t0\n"
                             "\n"
                             "30\tA\ten\tHor";
    const auto whole = learning::read_log(text);
    // Makes sure there is something to compare; two empty results would agree as well.
    ASSERT_EQ(whole.reviews.size(), 2u);
    // One reader takes all the pieces in order, because it has to carry a line begun in one piece
    // over to the next. The last piece may be shorter, as substr stops at the end of the text.
    const auto read_in_pieces = [&](std::size_t piece) {
        std::vector<Answer> reviews;
        learning::LogReader reader;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            reader.feed(
                std::string_view(text).substr(at, piece),
                [&](const learning::AnswerView& review) { reviews.push_back(owned(review)); });
        }
        // finish comes after the last piece: only then is it known whether a line was left without
        // its end.
        return learning::LogRead{reviews, reader.finish()};
    };
    // Sizes run from single bytes, which cut at every possible place, up to the whole text in one
    // piece.
    for (std::size_t piece = 1; piece <= text.size(); ++piece) {
        const auto pieces = read_in_pieces(piece);
        EXPECT_EQ(pieces.reviews, whole.reviews) << "pieces of " << piece;
        EXPECT_EQ(pieces.counts.reviews, whole.counts.reviews);
        EXPECT_EQ(pieces.counts.bad_lines, whole.counts.bad_lines);
        EXPECT_EQ(pieces.counts.cut_short, whole.counts.cut_short);
    }
}

// A line longer than any review can be is never held whole: it is a bad line, or a comment
// when it begins with '#', or cut short at the end of the log; alike whether it comes in one
// piece or across pieces.
TEST(ReviewLog, ALineLongerThanAnyReviewIsBad) {
    // One character over the limit, the smallest excess that must be refused.
    const std::string huge(learning::longest_log_line + 1, 'x');
    const std::string good = "10\tA\ten\tCat\t3\t0\n";
    struct Case {
        std::string text;
        std::uint64_t bad_lines;
        bool cut_short;
    };
    // Sound answers stand on both sides of the long line in the first three cases, so the reader
    // must find its end and go on. The third would have the six fields of an answer, and fails by
    // its length. The last has no line end, so it counts as cut short and not as bad.
    const Case cases[] = {
        {good + huge + "\n" + good, 1, false},
        {good + "#" + huge + "\n" + good, 0, false},
        {good + "10\tA\ten\t" + huge + "\t3\t0\n" + good, 1, false},
        {good + good + huge, 0, true},
    };
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{4096}, c.text.size()}) {
            // A new reader for each size, since the counts add up over its whole life.
            learning::LogReader reader;
            std::uint64_t reviews = 0;
            for (std::size_t at = 0; at < c.text.size(); at += piece) {
                reader.feed(std::string_view(c.text).substr(at, piece),
                            [&](const learning::AnswerView&) { ++reviews; });
            }
            const learning::LogCounts counts = reader.finish();
            // Both sound answers are read in each case, whatever becomes of the long line.
            EXPECT_EQ(reviews, 2u) << "pieces of " << piece;
            EXPECT_EQ(counts.bad_lines, c.bad_lines) << "pieces of " << piece;
            EXPECT_EQ(counts.cut_short, c.cut_short) << "pieces of " << piece;
        }
    }
}

}  // namespace
