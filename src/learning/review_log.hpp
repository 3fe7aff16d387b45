// The review log: every answer a learner gave, one line each, the one record of progress.
//
// The logs are UTF-8 text files in the folder Nauka/ of the working folder, one per device
// (Nauka/<device>.log), each written only by its own device and only ever appended to, so that
// folders shared between machines by a file synchroniser or a USB stick never see two writers
// of one file. Every file there whose name ends in ".log" is read, and their lines are merged
// by time. A line is six fields separated by TAB:
//
//     time_ms  dictionary  direction  english  rating  answer_ms
//
// time_ms: milliseconds since 1970 UTC; dictionary: A, B or a user dictionary's name as the
// choice screen lists it, without ".dat"; direction: "en" when the English word was asked,
// "pl" when a Polish meaning was; english: the entry's English word as stored; rating: 1 Again,
// 2 Hard, 3 Good, 4 Easy; answer_ms: the time the answer took, or 0. Lines that begin with '#'
// are comments; the first line of a file names the format and its version.
//
// A learner may correct an answer just given: say it was right after all, or take it back.
// The log is never rewritten for that; a line is appended that names the answer by the first
// four fields of its line and says what becomes of it:
//
//     override  time_ms  dictionary  direction  english  rating  at_ms
//     undo      time_ms  dictionary  direction  english  at_ms
//
// "override" gives the answer a new rating; "undo" withdraws it, so that it counts nowhere.
// at_ms is when the correction was made. Such a line has seven fields, or a first field that
// is no number, so that a reader that knows only answers passes it over as a line that does
// not parse.
//
// This file owns the line format. It reads and writes text only; the files are the platform's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "learning/fsrs.hpp"

namespace learning {

inline constexpr std::string_view log_folder = "Nauka";
inline constexpr std::string_view log_extension = ".log";
// The first line of every log.
inline constexpr std::string_view log_first_line = "# trelvik review log, format 1\n";

enum class Direction {
    english,  // "en": the Polish meanings were shown and the English word asked
    polish,   // "pl": the English word was shown and a Polish meaning asked
};

// One answer. Texts are UTF-8, as in the file.
struct Answer {
    std::int64_t time_ms = 0;
    std::string dictionary;
    Direction direction = Direction::english;
    std::string english;
    Rating rating = Rating::good;
    std::int64_t answer_ms = 0;
    bool operator==(const Answer&) const = default;
};

// A review as read, its texts viewed in the text that was read.
struct AnswerView {
    std::int64_t time_ms = 0;
    std::string_view dictionary;
    Direction direction = Direction::english;
    std::string_view english;
    Rating rating = Rating::good;
    std::int64_t answer_ms = 0;

    // The answer with its texts copied out of the text read.
    Answer kept() const {
        return {time_ms,  std::string(dictionary), direction, std::string(english), rating,
                answer_ms};
    }
};

std::string_view direction_name(Direction direction);

// A correction of an answer given earlier: a new rating, or the answer withdrawn. The
// answer is the one whose line holds the same time, dictionary, direction and word. Texts are
// UTF-8, as in the file.
struct Correction {
    std::int64_t answer_time_ms = 0;
    std::string dictionary;
    Direction direction = Direction::english;
    std::string english;
    std::optional<Rating> rating;  // the new rating; nothing when the answer is withdrawn
    std::int64_t time_ms = 0;      // when the correction was made
    bool operator==(const Correction&) const = default;
};

// A correction as read, its texts viewed in the text that was read.
struct CorrectionView {
    std::int64_t answer_time_ms = 0;
    std::string_view dictionary;
    Direction direction = Direction::english;
    std::string_view english;
    std::optional<Rating> rating;
    std::int64_t time_ms = 0;

    Correction kept() const {
        return {answer_time_ms, std::string(dictionary), direction, std::string(english), rating,
                time_ms};
    }
};

// The line of a review, its line end included; nothing when a text is empty or holds a TAB,
// a line end or a byte that is not UTF-8, or a number is negative: such a review could not
// be read back as it was written.
std::optional<std::string> answer_line(const Answer& review);

// The review a line holds (without its line end), or nothing when it does not parse: not six
// fields, a number that is not plain digits or out of range, an unknown direction or rating,
// an empty text or one that is not UTF-8. A CR in front of the line end is allowed.
std::optional<AnswerView> parse_answer(std::string_view line);

// The line of a correction, its line end included; nothing when it could not be read back as
// it was written (as for an answer).
std::optional<std::string> correction_line(const Correction& correction);

// The correction a line holds (without its line end), or nothing when it does not parse, by
// the rules of parse_answer.
std::optional<CorrectionView> parse_correction(std::string_view line);

// What reading a log found besides its reviews.
struct LogCounts {
    std::uint64_t reviews = 0;
    std::uint64_t corrections = 0;
    std::uint64_t bad_lines = 0;  // lines that did not parse (comments are not counted)
    bool cut_short = false;       // the last line has no line end (a write was cut off): ignored
};

// The longest line read: a longer one is a bad line (or a comment), whatever it holds. (A
// line of the longest dictionary name and English word is a few hundred bytes.)
inline constexpr std::size_t longest_log_line = 64 * 1024;

// Reads the text of one log as it comes, in pieces of any size, so that a log is never held
// whole: each line, once its end has come, is parsed and its review given to `visit`.
class LogReader {
  public:
    // Reads on through `piece`, calling visit(const AnswerView&) for each review whose line
    // ends in it, in file order, and visit(const CorrectionView&) for each correction when
    // `visit` takes one (else corrections are counted and passed over).
    template <typename Visit>
    void feed(std::string_view piece, Visit&& visit);
    // What the text held besides its reviews, once all of it has been fed.
    LogCounts finish() const;

  private:
    template <typename Visit>
    void take_line(std::string_view line, Visit& visit);
    // Keeps the start of a line whose end has not come yet.
    void keep(std::string_view part);

    LogCounts counts_;
    std::string started_;            // the start of the line whose end has not come yet
    bool too_long_ = false;          // that line is longer than longest_log_line: a bad line,
    bool too_long_comment_ = false;  // or a comment when it begins with '#'
};

// Calls visit(const AnswerView&) for each review of the text of one log file, in file order.
template <typename Visit>
LogCounts read_log(std::string_view text, Visit visit);

// The same, kept.
struct LogRead {
    std::vector<Answer> reviews;
    LogCounts counts;
    std::vector<Correction> corrections = {};
};
LogRead read_log(std::string_view text);

// What reading several logs found besides their reviews.
struct LogsRead {
    LogCounts counts;              // over all logs; cut_short is not used
    std::uint64_t cut_logs = 0;    // logs whose last line was cut short
    std::uint64_t unreadable = 0;  // logs that are there but could not be read

    // Counts one more log read.
    void add(const LogCounts& log) {
        counts.reviews += log.reviews;
        counts.corrections += log.corrections;
        counts.bad_lines += log.bad_lines;
        if (log.cut_short) ++cut_logs;
    }
};

// What a reader of logs is given: each answer, and each correction, which a reader that wants
// only the answers leaves out.
class ReviewVisit {
  public:
    using Answers = std::function<void(const AnswerView&)>;
    using Corrections = std::function<void(const CorrectionView&)>;

    template <typename Visit>
    requires(!std::is_same_v<Visit, ReviewVisit> && std::is_invocable_v<Visit&, const AnswerView&>)
        ReviewVisit(Visit answers)
        : answers_(std::move(answers)) {}
    ReviewVisit(Answers answers, Corrections corrections)
        : answers_(std::move(answers)), corrections_(std::move(corrections)) {}

    void operator()(const AnswerView& answer) const { answers_(answer); }
    void operator()(const CorrectionView& correction) const {
        if (corrections_) corrections_(correction);
    }

  private:
    Answers answers_;
    Corrections corrections_;
};

// Reads logs: calls its argument with each review of every log, one log after the other in a
// fixed order (of their file names, so that reviews of one millisecond always replay alike),
// and says what reading them found besides. read_logs (log_files.hpp) reads Nauka/ so.
using LogSource = std::function<LogsRead(const ReviewVisit&)>;

// The logs of `texts`, read one after the other.
LogSource logs_of_texts(std::vector<std::string_view> texts);

template <typename Visit>
void LogReader::take_line(std::string_view line, Visit& visit) {
    if (line.starts_with('#')) return;
    if (line.size() > longest_log_line) {
        ++counts_.bad_lines;
        return;
    }
    if (const auto review = parse_answer(line)) {
        ++counts_.reviews;
        visit(*review);
    } else if (const auto correction = parse_correction(line)) {
        ++counts_.corrections;
        if constexpr (std::is_invocable_v<Visit&, const CorrectionView&>) visit(*correction);
    } else {
        ++counts_.bad_lines;
    }
}

template <typename Visit>
void LogReader::feed(std::string_view piece, Visit&& visit) {
    while (!piece.empty()) {
        const auto end = piece.find('\n');
        if (end == std::string_view::npos) {
            keep(piece);
            return;
        }
        if (started_.empty() && !too_long_) {
            take_line(piece.substr(0, end), visit);
        } else {
            keep(piece.substr(0, end));
            if (too_long_) {
                if (!too_long_comment_) ++counts_.bad_lines;
            } else {
                take_line(started_, visit);
            }
            started_.clear();
            too_long_ = false;
        }
        piece.remove_prefix(end + 1);
    }
}

template <typename Visit>
LogCounts read_log(std::string_view text, Visit visit) {
    LogReader reader;
    reader.feed(text, visit);
    return reader.finish();
}

}  // namespace learning
