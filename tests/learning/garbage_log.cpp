#include "learning/garbage_log.hpp"

#include <array>
#include <random>
#include <string_view>

namespace test {
namespace {

using learning::Answer;
using learning::Direction;
using learning::Rating;

constexpr std::int64_t day_ms = 24 * 60 * 60 * 1000;
// Noon UTC on a day, far from the 4 a.m. day boundary.
constexpr std::int64_t noon = 1'765'000'000'000 - 1'765'000'000'000 % day_ms + day_ms / 2;
constexpr std::uint64_t garbage_lines = 100'000;
constexpr std::size_t megabyte = 1 << 20;

const std::vector<Answer> good_answers = {
    {noon, "A", Direction::polish, "Cat", Rating::good, 1500},
    {noon + 60'000, "A", Direction::polish, "cat", Rating::again, 0},  // the same card
    {noon + day_ms, "A", Direction::english, "Żółw", Rating::hard, 2000},
    {noon + 2 * day_ms, "A", Direction::polish, "CAT", Rating::easy, 100},
    {noon + 3 * day_ms, "B", Direction::polish, "House", Rating::good, 0},
    {noon + 3 * day_ms, "A", Direction::english, "Gone", Rating::good, 0},
    {noon + 4 * day_ms, "A", Direction::english, "Żółw", Rating::good, 700},
    {noon + 5 * day_ms, "A", Direction::english, "Cat", Rating::again, 0},
};

// The six fields of a good line, for garbage that spoils one of them.
const std::array<std::string_view, 6> good_fields = {"1765022400000", "A", "pl", "Cat", "3", "0"};

// Values each field may not hold: a sign, a blank, other digits, out of range, not UTF-8, a
// CR or a NUL inside, an unknown name.
const std::array<std::vector<std::string_view>, 6> bad_values = {{
    {"", "-1", "+1", " 1", "1 ", "1e3", "0x10", "99999999999999999999", "9223372036854775808",
     std::string_view("12\0", 3), "١٢"},
    {"", "A\rB", "\xff", "\xc0\xaf", "\xed\xa0\x80", "Zwierz\xc4"},
    {"", "EN", "p", "pl ", std::string_view("en\0", 3), "both"},
    {"", "Ca\xff", "\xc5", "Cat\r", "\xf4\x90\x80\x80", "\xe2\x82", "\x80"},
    {"", "0", "5", "33", "-1", "3 ", "٣", std::string_view("3\0", 2)},
    {"", "-5", "x", "99999999999999999999", "1.5"},
}};

class Garbage {
  public:
    Garbage() : random_(20251216) {}

    // One line that no reader may take, its line end included.
    std::string line() {
        switch (below(6)) {
            case 0:
                return random_bytes(below(150)) + "\n";
            case 1:
                return one_bad_field();
            case 2:
                return wrong_field_count();
            case 3:
                return with_nul();
            case 4:
                return std::array<std::string, 4>{"\n", "\r\n", "\t\t\t\t\t\n", "\r\r\n"}[below(4)];
            default:
                return random_bytes(below(40)) + "\t" + random_bytes(below(40)) + "\tpl\t" +
                       random_bytes(below(40)) + "\t3\t0\n";
        }
    }

    // Garbage of megabytes in one line: a time of two million digits, random bytes, a word that
    // is not UTF-8.
    std::vector<std::string> long_lines() {
        return {std::string(2 * megabyte, '7') + "\tA\tpl\tCat\t3\t0\n",
                random_bytes(megabyte) + "\n",
                "1765022400000\tA\tpl\t" + std::string(megabyte, '\xff') + "\t3\t0\n"};
    }

    // Random bytes other than a line end; the first one neither a digit nor '#', so that the
    // line can neither give a time nor be a comment.
    std::string random_bytes(std::size_t count) {
        std::string bytes;
        for (std::size_t i = 0; i < count; ++i) {
            char byte = static_cast<char>(below(256));
            while (byte == '\n' || (i == 0 && (byte == '#' || (byte >= '0' && byte <= '9')))) {
                byte = static_cast<char>(below(256));
            }
            bytes += byte;
        }
        return bytes;
    }

  private:
    std::size_t below(std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random_);
    }

    std::string joined(const std::vector<std::string_view>& fields) {
        std::string line;
        for (const std::string_view field : fields) {
            if (!line.empty()) line += '\t';
            line += field;
        }
        return line + "\n";
    }

    std::string one_bad_field() {
        std::vector<std::string_view> fields(good_fields.begin(), good_fields.end());
        const std::size_t spoilt = below(fields.size());
        fields[spoilt] = bad_values[spoilt][below(bad_values[spoilt].size())];
        return joined(fields);
    }

    std::string wrong_field_count() {
        std::vector<std::string_view> fields(good_fields.begin(), good_fields.end());
        const std::size_t count = below(2) == 0 ? 1 + below(5) : 7 + below(6);
        fields.resize(count, "3");
        return joined(fields);
    }

    // A NUL first, or in place of one of the separators.
    std::string with_nul() {
        std::string line = joined({good_fields.begin(), good_fields.end()});
        const std::size_t tab = below(6);
        if (tab == 5) return std::string(1, '\0') + line;
        std::size_t at = 0;
        for (std::size_t i = 0; i <= tab; ++i) at = line.find('\t', at + (i == 0 ? 0 : 1));
        line[at] = '\0';
        return line;
    }

    std::mt19937_64 random_;
};

GarbageLog make_garbage_log() {
    GarbageLog log;
    log.answers = good_answers;
    log.text = learning::log_first_line;
    log.good_only = learning::log_first_line;
    Garbage garbage;
    const std::vector<std::string> long_lines = garbage.long_lines();
    const std::size_t goods = good_answers.size();
    std::size_t next_good = 0;
    std::size_t next_long = 0;
    for (std::uint64_t i = 0; i < garbage_lines; ++i) {
        if (next_good < goods && i == next_good * garbage_lines / goods) {
            std::string line = *learning::answer_line(good_answers[next_good]);
            log.good_only += line;
            if (next_good == 2) line.insert(line.size() - 1, "\r");
            log.text += line;
            ++next_good;
        }
        if (next_long < long_lines.size() && i == (2 * next_long + 1) * garbage_lines / 6) {
            log.text += long_lines[next_long++];
            ++log.bad_lines;
        }
        log.text += garbage.line();
        ++log.bad_lines;
    }
    log.whole_lines_end = log.text.size();
    log.text += "1765022400000\tA\tpl\t" + garbage.random_bytes(megabyte);
    return log;
}

}  // namespace

const GarbageLog& garbage_log() {
    static const GarbageLog log = make_garbage_log();
    return log;
}

}  // namespace test
