/*
 * Turns replayed cards and answers into a learner's progress figures, then lays those out as a
 * fixed-width text report. compute_stats() goes once over the cards for states, due counts and
 * leeches, once over the answers for the daily counts and retention, and then over the set of days
 * for the streaks. stats_text() only formats the result, with block_chart() for the two charts and
 * card_rows() for the lists of words. Widths are counted in columns rather than bytes throughout
 * the tables, so text is padded or cut first and painted afterwards. The `days` given to
 * stats_text() has to match the window the figures were computed for.
 */
#include "learning/stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <tuple>

#include "console/plural.hpp"
#include "learning/clock.hpp"

namespace learning {
namespace {

constexpr std::size_t screen_width = 80;

void add(StateCounts& counts, CardState state) {
    // There is no default case, so a compiler that warns of unhandled enumerators can point here
    // when a state is added.
    switch (state) {
        case CardState::fresh:
            ++counts.fresh;
            return;
        case CardState::learning:
            ++counts.learning;
            return;
        case CardState::review:
            ++counts.review;
            return;
        case CardState::relearning:
            ++counts.relearning;
            return;
    }
}

// Characters of a UTF-8 text: each takes one column here (Polish letters and block
// characters alike).
std::size_t columns(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a character and are skipped: "ż" is two bytes but counts
    // once.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Blanks go after the text, or before it with `right`. A text already as wide as `width` comes
// back whole, so a caller that needs a strict column cuts it first.
std::string padded(std::string text, std::size_t width, bool right = false) {
    const std::size_t used = columns(text);
    if (used >= width) return text;
    const std::string blanks(width - used, ' ');
    return right ? blanks + text : text + blanks;
}

// A text cut to `width` columns, an ellipsis at its end when it was longer.
std::string cut(const std::string& text, std::size_t width) {
    if (columns(text) <= width) return text;
    std::string kept;
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = 1;
        while (i + length < text.size() && (text[i + length] & 0xC0) == 0x80) ++length;
        // The last column is left for the ellipsis: "abcdef" cut to 4 keeps "abc" and becomes
        // "abc…". Whole characters are copied, never part of a UTF-8 sequence.
        if (used + 1 == width) break;
        kept.append(text, i, length);
        ++used;
        i += length;
    }
    return kept + "…";
}

std::string percent(const Retention& retention) {
    const std::optional<unsigned> shown = retention_percent(retention);
    // No percentage to show gives a dash; otherwise the counts follow it, as in "90% (18 z 20)".
    if (!shown) return "—";
    return std::to_string(*shown) + "% (" + std::to_string(retention.passed) + " z " +
           std::to_string(retention.total) + ")";
}

// The count is cast to unsigned, so `days` must not be negative. Two of the three forms are the
// same because Polish says "dni" for both.
std::string days_word(std::int64_t days) {
    return polish_count(static_cast<std::uint64_t>(days), "dzień", "dni", "dni");
}

// A length of time as the report says it: seconds under a minute, then whole minutes, and
// hours with their minutes from an hour on.
std::string time_spent(std::int64_t time_ms) {
    // A negative time counts as zero, and fractions are dropped at each step: 59,999 ms gives "59
    // s", and 3,700,000 ms is 3,700 s, then 61 min, shown as "1 h 1 min".
    const std::int64_t seconds = std::max<std::int64_t>(time_ms, 0) / 1000;
    if (seconds < 60) return std::to_string(seconds) + " s";
    const std::int64_t minutes = seconds / 60;
    if (minutes < 60) return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

// `title` and the cards after it, each "word (en, lapses)", separated by commas, on at most
// `rows` rows broken between cards, each row one column short of the screen. Long words are
// cut, down to `shortest` columns, until every card finds room; cards that still find none
// end the last row with an ellipsis.
std::vector<std::string> card_rows(const std::string& title, const std::vector<Leech>& cards,
                                   int rows, std::size_t shortest, Paint paint) {
    std::size_t longest = 0;
    for (const Leech& card : cards) longest = std::max(longest, columns(card.english));
    // The whole layout is tried again with words one column narrower each time, starting from the
    // longest word, so words lose no more than they must. The loop has no condition of its own: it
    // ends at the return below, at the latest when `width` reaches `shortest`, and so `width`
    // cannot wrap below zero.
    for (std::size_t width = longest;; --width) {
        std::vector<std::string> shown;
        bool all_shown = true;
        int rows_left = rows;
        std::string row = title;  // what the row shows, uncoloured, to count its columns
        std::string shown_row = paint(title, "title");
        if (cards.empty()) shown_row += " brak";
        for (std::size_t i = 0; i < cards.size(); ++i) {
            std::string item = " ";
            item += cut(cards[i].english, width);
            item += " (";
            item += direction_name(cards[i].direction);
            item += ", ";
            item += std::to_string(cards[i].lapses);
            item += i + 1 < cards.size() ? ")," : ")";
            // The last row keeps room for the ellipsis.
            const auto room = [&] { return rows_left == 1 ? screen_width - 3 : screen_width - 1; };
            // The room is 79 columns, or 77 on the last row, where " …" may still have to follow
            // and bring it to 79.
            if (columns(row) + columns(item) > room()) {
                if (rows_left == 1) {
                    shown_row += paint(" …", "bad");
                    all_shown = false;
                    break;
                }
                --rows_left;
                shown.push_back(shown_row);
                // Built piece by piece here and above: gcc 12 at -O2 warns wrongly of
                // overlapping copies (-Wrestrict) where these are made with + or =.
                row.assign(1, ' ');
                shown_row.assign(1, ' ');
                // rows_left has just dropped, so room() may now be the smaller one of the last
                // row. One column less is taken for the blank the new row starts with, so even a
                // single long item fits.
                item = cut(item, room() - 1);
            }
            row += item;
            shown_row += paint(item, "bad");
        }
        shown.push_back(shown_row);
        if (all_shown || width <= shortest) return shown;
    }
}

Leech leech_of(const CardNow& card) {
    return {card.dictionary, card.english, card.direction, card.state.lapses,
            card.state.difficulty};
}

}  // namespace

Stats compute_stats(const StatsInput& input) {
    Stats stats;
    stats.unsaved = input.unsaved;
    stats.today = input.today;
    stats.time_today_ms = input.time_today_ms;
    stats.retention = input.retention;
    stats.fitted = input.fitted;
    // A window of zero or fewer days is taken as one, which keeps both chart vectors non-empty and
    // the index arithmetic below in range.
    const auto window = static_cast<std::size_t>(std::max(input.days, 1));
    const std::int64_t today = input.today;

    // Maps a dictionary's name to its index in by_dictionary, which keeps the caller's order for
    // display.
    std::map<std::string, std::size_t> place;
    for (const auto& [dictionary, fresh] : input.dictionaries) {
        place[dictionary] = stats.by_dictionary.size();
        StateCounts counts;
        counts.dictionary = dictionary;
        counts.fresh = fresh;
        stats.by_dictionary.push_back(counts);
    }
    stats.forecast.assign(window, 0);
    for (const CardNow& card : input.cards) {
        const auto found = place.find(card.dictionary);
        // A card whose dictionary was not listed is left out of the tables and so out of the
        // total, but it still counts below as due, in the forecast and among the leeches and
        // hardest cards.
        if (found != place.end()) add(stats.by_dictionary[found->second], card.state.state);
        // Overdue cards have a negative `ahead`: one due three days ago adds to due_today and to
        // forecast[0]. The week runs from 1 to 7 and leaves today out, so a card due tomorrow is
        // in both due_tomorrow and due_week.
        const std::int64_t ahead = card.due_day - today;
        if (ahead <= 0) ++stats.due_today;
        if (ahead == 1) ++stats.due_tomorrow;
        if (ahead >= 1 && ahead <= 7) ++stats.due_week;
        if (ahead < static_cast<std::int64_t>(window)) {
            ++stats.forecast[static_cast<std::size_t>(std::max<std::int64_t>(ahead, 0))];
        }
        if (card.state.lapses >= leech_lapses) stats.leeches.push_back(leech_of(card));
    }
    stats.total.dictionary = "Razem";
    for (const StateCounts& counts : stats.by_dictionary) {
        stats.total.fresh += counts.fresh;
        stats.total.learning += counts.learning;
        stats.total.review += counts.review;
        stats.total.relearning += counts.relearning;
    }
    // The sort is stable, so leeches with equal lapses keep the order of the input. Cutting the
    // list comes after sorting, or cards with more lapses could be lost.
    std::stable_sort(stats.leeches.begin(), stats.leeches.end(),
                     [](const Leech& a, const Leech& b) { return a.lapses > b.lapses; });
    if (stats.leeches.size() > leeches_shown) stats.leeches.resize(leeches_shown);
    // The hardest cards by their places, so that no word is copied but theirs; of two alike,
    // the one listed first.
    std::vector<std::size_t> order(input.cards.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const std::size_t hardest = std::min(order.size(), hardest_shown);
    // Only the first `hardest` places need to be in order. Lapses and difficulty are negated so
    // that the larger come first, and the index ends the comparison because partial_sort does not
    // keep the order of equal elements.
    std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(hardest),
                      order.end(), [&](std::size_t a, std::size_t b) {
                          const Card& x = input.cards[a].state;
                          const Card& y = input.cards[b].state;
                          return std::tuple(-x.lapses, -x.difficulty, a) <
                                 std::tuple(-y.lapses, -y.difficulty, b);
                      });
    for (std::size_t i = 0; i < hardest; ++i) {
        stats.hardest.push_back(leech_of(input.cards[order[i]]));
    }

    stats.reviews.assign(window, 0);
    std::set<std::int64_t> days_with_answers(input.other_days.begin(), input.other_days.end());
    // The last day each card was answered on, by its place among the cards; INT64_MIN stands for
    // no answer yet. This relies on the answers coming in time order.
    std::vector<std::int64_t> last_day(input.cards.size(), INT64_MIN);
    for (const AnswerOnDay& answer : input.answers) {
        days_with_answers.insert(answer.day);
        const std::int64_t ago = today - answer.day;
        if (ago >= 0 && ago < static_cast<std::int64_t>(window)) {
            // The newest day is last: with a window of 30, an answer today goes to index 29 and
            // one from 29 days ago to index 0.
            ++stats.reviews[window - 1 - static_cast<std::size_t>(ago)];
        }
        // True for a card's first answer on that day: of two answers on day 100 only the first
        // gets it. last_day is updated before the retention check, so an answer that is then
        // skipped still uses up the day.
        const bool first_today =
            answer.card < last_day.size() && last_day[answer.card] != answer.day;
        if (answer.card < last_day.size()) last_day[answer.card] = answer.day;
        if (!counts_for_retention(answer.before, first_today)) continue;
        // The interval before the answer decides, not the one it led to: 20 days is young, 21 is
        // mature.
        const bool young = answer.before_interval < mature_interval;
        for (const auto& [span, young_counts, mature_counts] :
             {std::tuple{7, &stats.young_week, &stats.mature_week},
              std::tuple{30, &stats.young_month, &stats.mature_month}}) {
            // The spans overlap on purpose of the figures: an answer 0 to 6 days old counts in the
            // week and the month, one 7 to 29 days old in the month alone.
            if (ago < 0 || ago >= span) continue;
            Retention& counted = young ? *young_counts : *mature_counts;
            counted.count(answer.rating);
        }
    }

    std::int64_t run = 0;
    std::int64_t previous = INT64_MIN;
    for (const std::int64_t day : days_with_answers) {
        // The set yields each day once and in ascending order, so a run grows only when a day
        // directly follows the one before. Days 3, 4, 5 and 8 give runs of 1, 2, 3 and 1, and a
        // longest streak of 3.
        run = previous != INT64_MIN && day == previous + 1 ? run + 1 : 1;
        stats.longest_streak = std::max(stats.longest_streak, run);
        previous = day;
    }
    // The current streak runs up to today, or to yesterday while today has no answer yet.
    std::int64_t day = days_with_answers.count(today) ? today : today - 1;
    // Walks back until a day without answers. With answers on days 8 and 9, the streak is 2 when
    // today is 10, but 0 when today is 11, since day 10 is then missing.
    while (days_with_answers.count(day)) {
        ++stats.current_streak;
        --day;
    }
    return stats;
}

std::string block_chart(const std::vector<std::uint64_t>& values, std::size_t width,
                        std::uint64_t& full_block) {
    static const char* const blocks[] = {" ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
    full_block = 0;
    if (values.empty() || width == 0) return {};
    // Rounded up so that the columns never exceed `width`: 100 values in 43 columns take 3 values
    // each and fill 34 columns. The last column may add up fewer values than the others.
    const std::size_t per_column = (values.size() + width - 1) / width;
    std::vector<std::uint64_t> sums;
    for (std::size_t i = 0; i < values.size(); i += per_column) {
        std::uint64_t sum = 0;
        for (std::size_t j = i; j < std::min(values.size(), i + per_column); ++j) sum += values[j];
        sums.push_back(sum);
    }
    full_block = *std::max_element(sums.begin(), sums.end());
    std::string chart;
    for (const std::uint64_t sum : sums) {
        // Rounded up so that any sum above zero is visible: with a full block of 100, a sum of 1
        // gives (8 + 99) / 100 = 1, the lowest block, while 0 stays blank and 100 gives 8. The
        // check for zero avoids dividing by it when every sum is zero.
        const std::uint64_t level = full_block == 0 ? 0 : (sum * 8 + full_block - 1) / full_block;
        chart += blocks[level];
    }
    return chart;
}

std::string stats_text(const Stats& stats, int days, Paint paint) {
    std::string text;
    const auto line = [&](const std::string& row) { text += row + "\n"; };
    const auto count = [](std::uint64_t n) { return padded(std::to_string(n), 9, true); };
    const auto row = [&](const StateCounts& counts) {
        // The widths add up to 79: 22 for the name, four counts of 9 and 21 for the progress. The
        // name is cut to 21 so that a blank always separates it from the first count. The header
        // below uses the same widths and must change with them.
        return padded(cut(counts.dictionary, 21), 22) + count(counts.fresh) +
               count(counts.learning) + count(counts.review) + count(counts.relearning) +
               padded(std::to_string(counts.seen()) + " z " +
                          std::to_string(counts.seen() + counts.fresh),
                      21, true);
    };

    // At most five dictionaries have a row; the rest are counted in the total alone.
    constexpr std::size_t dictionary_rows = 5;
    line(paint(padded("Karty", 22) + padded("nowe", 9, true) + padded("w nauce", 9, true) +
                   padded("powtórki", 9, true) + padded("ponownie", 9, true) +
                   padded("poznane", 21, true),
               "title"));
    for (std::size_t i = 0; i < stats.by_dictionary.size() && i < dictionary_rows; ++i) {
        line(row(stats.by_dictionary[i]));
    }
    if (stats.by_dictionary.size() > dictionary_rows) {
        line("(i " +
             polish_count(stats.by_dictionary.size() - dictionary_rows, "inny słownik",
                          "inne słowniki", "innych słowników") +
             ")");
    }
    line(row(stats.total));
    line("");
    line(paint("Do powtórki:", "title") + " dziś " + paint(std::to_string(stats.due_today), "due") +
         ", jutro " + std::to_string(stats.due_tomorrow) + ", w ciągu 7 dni " +
         std::to_string(stats.due_week));

    // Each chart with its first and last day under its first and last column.
    const std::string window = days_word(days);
    // `first_day` is the day of values[0]: today for the forecast, today - days + 1 for the
    // reviews.
    const auto chart = [&](const std::string& title, const std::vector<std::uint64_t>& values,
                           std::int64_t first_day) {
        const std::string head = padded(title + ", " + window + ":", 24);
        std::uint64_t full = 0;
        // Of 79 columns, 24 go to the heading and 12 to the legend, whose fixed part takes 6 and
        // leaves 6 for digits; 43 remain for the bars.
        const std::string bars = block_chart(values, screen_width - 1 - 24 - 12, full);
        line(paint(head, "title") + bars + "  █ = " + std::to_string(full));
        const std::string first = date_text(first_day);
        const std::string last = date_text(first_day + static_cast<std::int64_t>(days) - 1);
        const std::size_t width = columns(bars);
        // Both dates are set apart under the bars when they fit with at least one blank between
        // them. A shorter chart gets them joined by a dash, running past its bars, and a single
        // day is written once.
        line(std::string(24, ' ') +
             (width >= first.size() + 1 + last.size()
                  ? first + std::string(width - first.size() - last.size(), ' ') + last
              : days == 1 ? first
                          : first + " – " + last));
    };
    chart("Prognoza", stats.forecast, stats.today);
    chart("Powtórki", stats.reviews, stats.today - days + 1);
    line("");

    line(paint(padded("Skuteczność", 24), "title") + padded("7 dni", 18) + "30 dni");
    line(padded("  młode (< 21 dni)", 24) + padded(percent(stats.young_week), 18) +
         percent(stats.young_month));
    line(padded("  dojrzałe", 24) + padded(percent(stats.mature_week), 18) +
         percent(stats.mature_month));
    line(paint("Seria:", "title") + " " + days_word(stats.current_streak) + ", najdłuższa " +
         days_word(stats.longest_streak) + "; dziś nauki " + time_spent(stats.time_today_ms));

    // Two rows at most for the hardest cards and one for the leeches, with words cut to no fewer
    // than 8 columns. With five dictionaries, the line for the others and the line of unsaved
    // answers, the report then comes to 24 lines.
    for (const auto& [title, cards, rows] : {std::tuple("Najtrudniejsze:", &stats.hardest, 2),
                                             std::tuple("Pijawki:", &stats.leeches, 1)}) {
        for (const std::string& shown : card_rows(title, *cards, rows, 8, paint)) line(shown);
    }
    // Rounded rather than truncated, as a product such as 0.29 * 100 can fall just under the whole
    // number.
    const std::string retention =
        "retencja " + std::to_string(static_cast<int>(std::lround(stats.retention * 100))) + "%";
    // Without a fit the weights are named as the default ones. The three word forms are alike
    // because "do" takes the genitive, which is "odpowiedzi" for one answer and for many.
    line(paint("Wagi FSRS-6:", "title") +
         (stats.fitted
              ? " dopasowane " + date_text(stats.fitted->day) + " do " +
                    polish_count(stats.fitted->answers, "odpowiedzi", "odpowiedzi", "odpowiedzi")
              : std::string(" domyślne")) +
         ", " + retention);
    if (stats.unsaved > 0) {
        line(paint(polish_count(stats.unsaved, "niezapisana odpowiedź", "niezapisane odpowiedzi",
                                "niezapisanych odpowiedzi") +
                       " z testu",
                   "bad"));
    }
    return text;
}

}  // namespace learning
