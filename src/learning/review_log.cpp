#include "learning/review_log.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "platform/byte_scan.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

constexpr char field_separator = '\t';
constexpr std::size_t field_count = 6;

// A text field: not empty, UTF-8 throughout, and free of the separator and line ends.
// Printable ASCII, which most of it is, is all three.
bool storable_text(std::string_view text) {
    if (text.empty()) return false;
    for (std::size_t at = platform::printable_ascii_prefix(text); at < text.size();) {
        const char byte = text[at];
        if (byte == field_separator || byte == '\r' || byte == '\n') return false;
        if (platform::next_utf8(text, at) == platform::invalid_character) return false;
    }
    return true;
}

// A number written as plain decimal digits (no sign, no blank) that fits `limit`.
std::optional<std::int64_t> number(std::string_view digits, std::int64_t limit) {
    if (digits.empty() || digits.size() > 19 || digits.front() < '0' || digits.front() > '9') {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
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

}  // namespace

std::string_view direction_name(Direction direction) {
    return direction == Direction::english ? "en" : "pl";
}

std::optional<std::string> answer_line(const Answer& review) {
    const auto rating = static_cast<int>(review.rating);
    if (review.time_ms < 0 || review.answer_ms < 0 || rating < 1 || rating > 4 ||
        !storable_text(review.dictionary) || !storable_text(review.english)) {
        return std::nullopt;
    }
    std::string line = std::to_string(review.time_ms);
    for (const std::string_view field :
         {std::string_view(review.dictionary), direction_name(review.direction),
          std::string_view(review.english)}) {
        line += field_separator;
        line += field;
    }
    line += field_separator;
    line += static_cast<char>('0' + rating);
    line += field_separator;
    line += std::to_string(review.answer_ms);
    line += '\n';
    return line;
}

std::optional<AnswerView> parse_answer(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    // The fields, split at their separators in one pass over the line.
    std::array<std::string_view, field_count> fields;
    std::size_t field = 0;
    std::size_t start = 0;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != field_separator) continue;
        if (field + 1 == field_count) return std::nullopt;
        fields[field++] = line.substr(start, at - start);
        start = at + 1;
    }
    if (field + 1 != field_count) return std::nullopt;
    fields[field] = line.substr(start);
    constexpr auto any_time = std::numeric_limits<std::int64_t>::max();
    const auto time_ms = number(fields[0], any_time);
    const auto direction = direction_of(fields[2]);
    const auto rating_number = number(fields[4], 4);
    const auto rating = rating_number ? rating_from_number(*rating_number) : std::nullopt;
    const auto answer_ms = number(fields[5], any_time);
    if (!time_ms || !direction || !rating || !answer_ms || !storable_text(fields[1]) ||
        !storable_text(fields[3])) {
        return std::nullopt;
    }
    return AnswerView{*time_ms, fields[1], *direction, fields[3], *rating, *answer_ms};
}

void LogReader::keep(std::string_view part) {
    if (too_long_) return;
    if (started_.size() + part.size() > longest_log_line) {
        too_long_comment_ = (started_.empty() ? part : std::string_view(started_)).starts_with('#');
        started_.clear();
        too_long_ = true;
        return;
    }
    started_ += part;
}

LogCounts LogReader::finish() const {
    LogCounts counts = counts_;
    counts.cut_short = too_long_ || !started_.empty();
    return counts;
}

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
    read.counts =
        read_log(text, [&](const AnswerView& review) { read.reviews.push_back(review.kept()); });
    return read;
}

}  // namespace learning
