/*
 * Turns answers and corrections into log lines and back, and reads whole logs from text. Writing
 * checks the fields first and joins them with line_of; reading splits a line with split_fields and
 * checks its fields by matching rules, so that a written line parses again. Parsed results are
 * views into the text of their line, so a visitor that holds on to one must copy it with kept().
 * LogReader carries an unfinished line from one feed to the next in started_, and finish belongs
 * after the last piece.
 */
#include "learning/review_log.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <limits>

#include "platform/byte_scan.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

constexpr char field_separator = '\t';
constexpr std::size_t answer_fields = 6;
constexpr std::size_t override_fields = 7;
constexpr std::size_t undo_fields = 6;
constexpr std::string_view override_word = "override";
constexpr std::string_view undo_word = "undo";
constexpr auto any_time = std::numeric_limits<std::int64_t>::max();

// A text field: not empty, UTF-8 throughout, and free of the separator and line ends.
// Printable ASCII, which most of it is, is all three.
bool storable_text(std::string_view text) {
    if (text.empty()) return false;
    // Starts behind the plain ASCII; next_utf8 moves `at` on by a character, so the loop has no
    // step of its own.
    for (std::size_t at = platform::printable_ascii_prefix(text); at < text.size();) {
        const char byte = text[at];
        // Tested apart from the decoding, because TAB, CR and LF are valid UTF-8 and would pass
        // it.
        if (byte == field_separator || byte == '\r' || byte == '\n') return false;
        if (platform::next_utf8(text, at) == platform::invalid_character) return false;
    }
    return true;
}

// A number written as plain decimal digits (no sign, no blank) that fits `limit`.
std::optional<std::int64_t> number(std::string_view digits, std::int64_t limit) {
    // The largest int64 has 19 digits, so longer input is refused, leading zeros included. The
    // first character is tested because from_chars would accept a minus sign.
    if (digits.empty() || digits.size() > 19 || digits.front() < '0' || digits.front() > '9') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Nineteen digits can still overflow, which from_chars reports as an error; "12x" stops it
    // before the end. Both give nothing.
    if (error != std::errc{} || end != digits.data() + digits.size() || value > limit) {
        return std::nullopt;
    }
    return value;
}

std::optional<Direction> direction_of(std::string_view name) {
    if (name == "en") return Direction::english;
    if (name == "pl") return Direction::polish;
    return std::nullopt;
}

std::optional<Rating> rating_of(std::string_view digits) {
    const auto rating = number(digits, 4);
    // The limit keeps the value small before rating_from_number decides whether it is a rating.
    return rating ? rating_from_number(*rating) : std::nullopt;
}

// The `count` fields of a line (a CR in front of its end allowed), split at their separators
// in one pass; nothing when it has another number of them.
template <std::size_t count>
std::optional<std::array<std::string_view, count>> split_fields(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    std::array<std::string_view, count> fields;
    std::size_t field = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != field_separator) continue;
        // A separator after the last expected field means too many fields; stopping here also
        // keeps the write below inside the array. Six fields need exactly five TABs. Empty fields
        // pass here and are left to the callers' checks.
        if (field + 1 == count) return std::nullopt;
        fields[field++] = line.substr(start, at - start);
        start = at + 1;
    }
    if (field + 1 != count) return std::nullopt;
    fields[field] = line.substr(start);
    return fields;
}

// The fields of a line joined, its line end behind them.
std::string line_of(std::initializer_list<std::string_view> fields) {
    std::string line;
    for (const std::string_view field : fields) {
        line += field;
        line += field_separator;
    }
    // Overwrites the separator left behind the last field, so `fields` must not be empty.
    line.back() = '\n';
    return line;
}

// An answer's name reads back as it was written.
bool writable_name(std::int64_t time_ms, std::string_view dictionary, std::string_view english) {
    return time_ms >= 0 && storable_text(dictionary) && storable_text(english);
}

bool writable_rating(Rating rating) {
    // Asks the same conversion that rating_of uses, so that a value outside the enum is not
    // written as a digit that cannot be read back.
    return rating_from_number(static_cast<int>(rating)).has_value();
}

std::string rating_digit(Rating rating) {
    // Gives one character, Good being '3'; callers check the rating with writable_rating first.
    return std::string(1, static_cast<char>('0' + static_cast<int>(rating)));
}

// The fields that name an answer, in the order of its line.
struct AnswerName {
    std::int64_t time_ms;
    std::string_view dictionary;
    Direction direction;
    std::string_view english;
};

// Shared by answers and both kinds of correction, so that a correction names its answer by the
// same rules as the answer's own line.
std::optional<AnswerName> answer_named(std::string_view time, std::string_view dictionary,
                                       std::string_view direction, std::string_view english) {
    const auto time_ms = number(time, any_time);
    const auto direction_read = direction_of(direction);
    if (!time_ms || !direction_read || !storable_text(dictionary) || !storable_text(english)) {
        return std::nullopt;
    }
    return AnswerName{*time_ms, dictionary, *direction_read, english};
}

}  // namespace

std::string_view direction_name(Direction direction) {
    return direction == Direction::english ? "en" : "pl";
}

std::optional<std::string> answer_line(const Answer& review) {
    if (!writable_name(review.time_ms, review.dictionary, review.english) ||
        !writable_rating(review.rating) || review.answer_ms < 0) {
        return std::nullopt;
    }
    // The views of the temporary strings hold until this whole expression ends, by which time
    // line_of has copied them.
    return line_of({std::to_string(review.time_ms), review.dictionary,
                    direction_name(review.direction), review.english, rating_digit(review.rating),
                    std::to_string(review.answer_ms)});
}

std::optional<AnswerView> parse_answer(std::string_view line) {
    const auto fields = split_fields<answer_fields>(line);
    if (!fields) return std::nullopt;
    const auto& [time, dictionary, direction, english, rating, answer_ms] = *fields;
    const auto answer = answer_named(time, dictionary, direction, english);
    const auto rating_read = rating_of(rating);
    const auto answer_ms_read = number(answer_ms, any_time);
    if (!answer || !rating_read || !answer_ms_read) return std::nullopt;
    return AnswerView{answer->time_ms, answer->dictionary, answer->direction,
                      answer->english, *rating_read,       *answer_ms_read};
}

std::optional<std::string> correction_line(const Correction& correction) {
    if (!writable_name(correction.answer_time_ms, correction.dictionary, correction.english) ||
        (correction.rating && !writable_rating(*correction.rating)) || correction.time_ms < 0) {
        return std::nullopt;
    }
    // The numbers are kept in named strings because line_of receives only views of them.
    const std::string time = std::to_string(correction.answer_time_ms);
    const std::string_view direction = direction_name(correction.direction);
    const std::string at = std::to_string(correction.time_ms);
    if (correction.rating) {
        return line_of({override_word, time, correction.dictionary, direction, correction.english,
                        rating_digit(*correction.rating), at});
    }
    return line_of({undo_word, time, correction.dictionary, direction, correction.english, at});
}

std::optional<CorrectionView> parse_correction(std::string_view line) {
    // The part common to both kinds: fails when the answer's name or the correction's own time did
    // not parse.
    const auto correction = [](const auto& named, std::optional<Rating> rating,
                               std::string_view at) -> std::optional<CorrectionView> {
        const auto time_ms = number(at, any_time);
        if (!named || !time_ms) return std::nullopt;
        return CorrectionView{named->time_ms, named->dictionary, named->direction, named->english,
                              rating,         *time_ms};
    };
    if (const auto fields = split_fields<override_fields>(line);
        fields && (*fields)[0] == override_word) {
        const auto& [word, time, dictionary, direction, english, rating, at] = *fields;
        const auto rating_read = rating_of(rating);
        // Must stop here: passed on as nothing, an unreadable rating would turn the override into
        // a withdrawal of the answer.
        if (!rating_read) return std::nullopt;
        return correction(answer_named(time, dictionary, direction, english), rating_read, at);
    }
    // An undo has as many fields as an answer, so the first word alone tells them apart.
    if (const auto fields = split_fields<undo_fields>(line); fields && (*fields)[0] == undo_word) {
        const auto& [word, time, dictionary, direction, english, at] = *fields;
        return correction(answer_named(time, dictionary, direction, english), std::nullopt, at);
    }
    return std::nullopt;
}

void LogReader::keep(std::string_view part) {
    // The rest of an overlong line is dropped until feed meets its end and resets the flag, so
    // memory stays bounded however long the line is.
    if (too_long_) return;
    if (started_.size() + part.size() > longest_log_line) {
        // Looks at the line's first character, which is in `part` when nothing was kept before; it
        // must be read before started_ is cleared. With 65,000 bytes kept, a part of 1,000 passes
        // the limit of 65,536.
        too_long_comment_ = (started_.empty() ? part : std::string_view(started_)).starts_with('#');
        started_.clear();
        too_long_ = true;
        return;
    }
    started_ += part;
}

LogCounts LogReader::finish() const {
    LogCounts counts = counts_;
    // feed empties started_ and resets too_long_ at each line end, so either one still set means
    // the text stopped inside a line. That line is not added to bad_lines, and an unfinished
    // comment counts as cut short too.
    counts.cut_short = too_long_ || !started_.empty();
    return counts;
}

// The source owns the list but not the characters: the texts must outlive it, as they are read
// anew at each call.
LogSource logs_of_texts(std::vector<std::string_view> texts) {
    return [texts = std::move(texts)](const ReviewVisit& visit) {
        LogsRead read;
        for (const std::string_view text : texts) {
            read.add(read_log(text, visit));
        }
        return read;
    };
}

LogRead read_log(std::string_view text) {
    LogRead read;
    // Both handlers are given, since a visitor for answers alone would have corrections counted
    // but not kept. kept() copies the texts, so the result may outlive `text`.
    read.counts = read_log(
        text, ReviewVisit([&](const AnswerView& review) { read.reviews.push_back(review.kept()); },
                          [&](const CorrectionView& correction) {
                              read.corrections.push_back(correction.kept());
                          }));
    return read;
}

}  // namespace learning
