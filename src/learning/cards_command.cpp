/*
 * Replays the review logs against each dictionary asked for and writes a row for every card that
 * was answered. The logs are read once for all dictionaries; each dictionary then finds its own
 * history by name, replays it and adds its cards to one shared list. Nothing is written to the
 * output until that list is complete and sorted, and faults of the logs are said after the rows.
 */
#include "learning/cards_command.hpp"

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <vector>

#include "console/command_text.hpp"
#include "learning/cards.hpp"
#include "learning/command_support.hpp"
#include "learning/log_files.hpp"
#include "platform/clock.hpp"
#include "platform/cp852.hpp"
#include "storage/paths.hpp"
#include "storage/rows.hpp"

namespace learning {
namespace {

struct Line {
    std::string dictionary;
    std::string english;  // UTF-8
    Direction direction;
    Card state;
};

std::string six_decimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

std::string tsv_line(const Line& line) {
    const Card& card = line.state;
    return format_row({line.dictionary, line.english, std::string(direction_name(line.direction)),
                       std::string(state_name(card.state)), std::to_string(card.due_ms),
                       std::to_string(card.interval_days), six_decimals(card.stability),
                       six_decimals(card.difficulty), std::to_string(card.reps),
                       std::to_string(card.lapses), std::to_string(card.last_review_ms)},
                      RowFormat::tsv);
}

}  // namespace

bool list_cards(const CardsOrder& order, std::ostream& out, std::ostream& err) {
    const auto dictionaries = named_dictionaries(order.dictionary, err);
    if (!dictionaries) return false;

    Histories histories = histories_of(read_logs);
    const SchedulerSettings settings = scheduler_in_use(err).settings;
    std::vector<Line> lines;
    for (const auto& dictionary : *dictionaries) {
        const std::string name = dictionary_name(dictionary.path);
        const auto found = histories.by_dictionary.find(name);
        // A dictionary without a history has no answered card, so its file is not even opened.
        if (found == histories.by_dictionary.end()) continue;
        DictionaryEntries entries(dictionary.path);
        // Zero new cards are asked for, so what comes back is answered cards only, and both
        // directions are given so that cards of either are listed.
        const DictionaryCards made = dictionary_cards(
            found->second, [&] { return entries.next(); }, {Direction::english, Direction::polish},
            0, settings, platform::utc_offset_ms);
        // Its answers are replayed: they go before its lines come (and a dictionary listed
        // twice is listed once).
        histories.by_dictionary.erase(found);
        for (std::size_t i = 0; i < made.answered; ++i) {
            const StudyCard& card = made.cards[i];
            lines.push_back(
                {name, platform::utf8_from_cp852(card.english), card.direction, card.state});
        }
    }
    // The words are compared byte by byte, not as a Polish or English reader would sort them:
    // "Zebra" comes before "apple", since capitals have the lower codes. Direction settles ties in
    // the order of its enum.
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.dictionary, a.english, a.direction) <
               std::tie(b.dictionary, b.english, b.direction);
    });
    for (const Line& line : lines) out << tsv_line(line);
    say_log_faults(histories, err);
    return true;
}

}  // namespace learning
