/*
 * Turns the scheduler's choices into a small text file and back. Writing builds the whole text
 * first and then replaces the file in one step; reading takes in a bounded number of bytes and
 * hands them to a strict parser that accepts the whole text or nothing. The helpers for times and
 * numbers come in pairs, so that what one writes the other accepts. A missing, unreadable or
 * damaged file leaves the choices empty, and scheduler_settings then keeps its defaults.
 */
#include "learning/weights_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "learning/clock.hpp"
#include "learning/review_log.hpp"
#include "platform/files.hpp"

namespace learning {
namespace {

// The parser passes over this line as it does any line that begins with '#'.
constexpr std::string_view first_line = "# trelvik FSRS-6 settings, format 1";

// ---------------------------------------------------------------- dates

// The last second a time can name: 9999-12-31T23:59:59Z.
constexpr std::int64_t last_time_ms = 253'402'300'799'000;

// A time as 2025-12-01T10:00:00Z (UTC, whole seconds), held within 1970 to 9999, which is
// what parse_time reads.
std::string time_text(std::int64_t time_ms) {
    // Keeps the year at four digits, so that the text has exactly the 20 characters parse_time
    // asks for. A negative time becomes 1970-01-01T00:00:00Z.
    time_ms = std::clamp<std::int64_t>(time_ms, 0, last_time_ms);
    const std::int64_t days = time_ms / day_ms;
    // Evaluated from left to right: first the milliseconds into the day, then whole seconds. Any
    // fraction of a second is lost, so only times in whole seconds read back unchanged.
    const std::int64_t in_day = time_ms % day_ms / second_ms;
    const CalendarDate date = date_of_day(days);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                  static_cast<long long>(in_day % 60));
    return text;
}

// The digits of `text` from `at`, exactly `count` of them.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
    // The caller must have checked that `text` reaches at + count, as nothing here does. With the
    // counts of 2 and 4 used below, the value cannot overflow an int.
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

// The time a text of time_text's form names, of the years 1970 to 9999.
std::optional<std::int64_t> parse_time(std::string_view text) {
    // The length is tested first, which makes the fixed positions here and in the calls to digits
    // valid.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z') {
        return std::nullopt;
    }
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    // real_date turns away days such as 30 February before day_of_date sees them. A second of 60
    // is refused too.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 ||
        !real_date({*year, *month, *day}) || *hour > 23 || *minute > 59 || *second > 59) {
        return std::nullopt;
    }
    // The seconds of a day, at most 86399, fit an int; the 64-bit 1000 widens them before they
    // become milliseconds. 10:00:00 gives 36000 seconds, so 36000000.
    return day_of_date({*year, *month, *day}) * day_ms +
           ((*hour * 60 + *minute) * 60 + *second) * std::int64_t{1000};
}

// ---------------------------------------------------------------- numbers

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// A finite decimal number, the whole of `text`: digits with an optional sign, point and
// exponent (no "inf", no "nan", no hexadecimal).
std::optional<double> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // std::from_chars takes "inf" and "nan" by itself, so the characters are checked beforehand.
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
            return std::nullopt;
        }
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number that stops early, as "1.2.3" does at its second point, is refused, and so is one
    // out of range, such as 1e999.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Takes exactly weight_count numbers separated by commas. A trailing comma leaves an empty last
// piece, which parse_number refuses.
std::optional<Weights> parse_weights(std::string_view text) {
    Weights w{};
    std::size_t count = 0;
    while (true) {
        const auto comma = text.find(',');
        const auto number = parse_number(trimmed(text.substr(0, comma)));
        // The count is checked before the store below, so one number too many ends the parse
        // instead of writing past the array.
        if (!number || count == weight_count) return std::nullopt;
        w[count++] = *number;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (count != weight_count || !weights_within_bounds(w)) return std::nullopt;
    return w;
}

std::optional<std::uint64_t> parse_count(std::string_view text) {
    // Nineteen digits come to at most 9999999999999999999, which is below 2^64, so the sum cannot
    // overflow. Leading zeros count towards the limit.
    if (text.empty() || text.size() > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::string number_text(double value) {
    char text[32];
    // std::to_chars without a precision gives the shortest text that reads back as the same
    // double, with a point whatever the locale.
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    return error == std::errc{} ? std::string(text, end) : "0";
}

}  // namespace

std::string weights_file_text(const SchedulerChoices& choices) {
    std::string text = std::string(first_line) + "\n";
    if (choices.fitted) {
        text += "weights = ";
        for (std::size_t i = 0; i < weight_count; ++i) {
            text += (i > 0 ? ", " : "") + number_text(choices.fitted->weights[i]);
        }
        text += "\nfitted = " + time_text(choices.fitted->fitted_ms) + "\n";
        text += "answers = " + std::to_string(choices.fitted->answers) + "\n";
    }
    // Stands apart from the fitted block, since a retention may be chosen without a fit. With
    // neither, the file is its first line alone.
    if (choices.retention) text += "retention = " + number_text(*choices.retention) + "\n";
    return text;
}

std::optional<SchedulerChoices> parse_weights_file(std::string_view text, int& bad_line) {
    bad_line = 0;
    if (text.size() > longest_weights_file) return std::nullopt;
    std::optional<Weights> weights;
    std::optional<std::int64_t> fitted;
    std::optional<std::uint64_t> answers;
    std::optional<double> retention;
    int line_number = 0;
    while (!text.empty()) {
        // Comments and empty lines are counted too, so that bad_line matches what a text editor
        // shows.
        ++line_number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Moves past the newline, or to the end when the last line has none; either way `text`
        // shrinks and the loop ends.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.starts_with('#')) continue;

        // Set before the line is examined, so that each failure inside the loop reports this line.
        // It goes back to 0 once all lines have passed.
        bad_line = line_number;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view name = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        bool taken = false;
        // The test for an empty optional is what refuses a repeated name: a second "weights"
        // matches no branch, `taken` stays false and the file is damaged, just as for an unknown
        // name.
        if (name == "weights" && !weights) {
            weights = parse_weights(value);
            taken = weights.has_value();
        } else if (name == "fitted" && !fitted) {
            fitted = parse_time(value);
            taken = fitted.has_value();
        } else if (name == "answers" && !answers) {
            answers = parse_count(value);
            taken = answers.has_value();
        } else if (name == "retention" && !retention) {
            retention = parse_number(value);
            taken = retention && valid_retention(*retention);
        }
        if (!taken) return std::nullopt;
    }
    bad_line = 0;
    SchedulerChoices choices;
    if (weights || fitted || answers) {
        // An incomplete set belongs to no single line, so bad_line stays 0 here.
        if (!weights || !fitted || !answers) return std::nullopt;
        choices.fitted = FittedWeights{*weights, *fitted, *answers};
    }
    choices.retention = retention;
    return choices;
}

std::string weights_file_path() {
    return std::string(log_folder) + "/" + std::string(weights_file_name);
}

WeightsFileRead read_weights_file() {
    WeightsFileRead read;
    platform::FileError error = platform::FileError::none;
    auto file = platform::open_file(weights_file_path(), platform::File::Mode::read, error);
    if (!file) {
        read.state = error == platform::FileError::missing ? WeightsFileRead::State::missing
                                                           : WeightsFileRead::State::unreadable;
        return read;
    }
    // One byte more than the longest file, so that a longer one is seen for what it is.
    std::string text(longest_weights_file + 1, '\0');
    std::size_t got = 0;
    // One read may deliver less than asked for, so reading goes on until the buffer is full or
    // nothing more comes. A file of 5000 bytes stops at 4097, which the parser refuses as too
    // long.
    for (std::size_t n;
         got < text.size() && (n = file->read(text.data() + got, text.size() - got)) > 0;) {
        got += n;
    }
    text.resize(got);
    if (auto choices = parse_weights_file(text, read.bad_line)) {
        read.state = WeightsFileRead::State::read;
        read.choices = *choices;
    } else {
        read.state = WeightsFileRead::State::damaged;
    }
    return read;
}

bool write_weights_file(const SchedulerChoices& choices) {
    const std::string text = weights_file_text(choices);
    const std::string path = weights_file_path();
    // What a write cut off by a kill or a power cut left; nothing else ever sweeps Nauka/.
    platform::remove_leftover_temporaries(
        log_folder, [](std::string_view stem) { return stem == weights_file_name; });
    // The folder is made only after a first attempt has failed, and then the write is tried once
    // more.
    if (platform::replace_file(path, text)) return true;
    return platform::make_folder(log_folder) && platform::replace_file(path, text);
}

// A choice that is absent leaves the default in place, so weights and retention can be set
// independently.
SchedulerSettings scheduler_settings(const SchedulerChoices& choices) {
    SchedulerSettings settings;
    if (choices.fitted) settings.w = choices.fitted->weights;
    if (choices.retention) settings.desired_retention = *choices.retention;
    return settings;
}

}  // namespace learning
