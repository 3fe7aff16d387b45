#include "learning/stats_command.hpp"

#include <algorithm>
#include <vector>

#include "exchange/dictionaries.hpp"
#include "learning/cards.hpp"
#include "learning/log_files.hpp"
#include "learning/stats.hpp"
#include "platform/clock.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/standard_output.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/paths.hpp"

namespace learning {
namespace {

// The dictionaries a command names: the one given, or A, B and every usable catalogue line.
std::optional<std::vector<exchange::Dictionary>> named_dictionaries(
    const std::optional<std::string>& name) {
    if (name) {
        auto dictionary = exchange::find_dictionary(*name);
        if (!dictionary) return std::nullopt;
        return std::vector<exchange::Dictionary>{*dictionary};
    }
    std::vector<exchange::Dictionary> all;
    for (auto& dictionary : exchange::known_dictionaries()) {
        if (dictionary.built_in() || usable_dictionary_path(dictionary.path)) {
            all.push_back(std::move(dictionary));
        }
    }
    return all;
}

std::string painted(const std::string& text, const char* kind) {
    const std::string_view k = kind;
    const platform::Colour colour = k == "due"    ? platform::Colour::yellow
                                    : k == "good" ? platform::Colour::green
                                    : k == "bad"  ? platform::Colour::red
                                                  : platform::Colour::normal;
    return colour == platform::Colour::normal ? text : platform::in_colour(text, colour);
}

std::string plain(const std::string& text, const char*) {
    return text;
}

}  // namespace

bool show_stats(const StatsOrder& order, std::int64_t now_ms,
                const std::function<std::int64_t(std::int64_t)>& utc_offset_ms, bool colour,
                std::ostream& out, std::ostream& err) {
    const auto dictionaries = named_dictionaries(order.dictionary);
    if (!dictionaries) {
        err << "trelvik: nie ma słownika " << exchange::shown_word(*order.dictionary) << "\n";
        return false;
    }
    const auto day_of = [&](std::int64_t time_ms) {
        return learner_day(time_ms, utc_offset_ms(time_ms));
    };
    const LogTexts logs = read_logs();
    const std::vector<std::string_view> texts(logs.texts.begin(), logs.texts.end());
    const Histories histories = histories_of(texts);
    const Settings settings;

    StatsInput input;
    input.today = day_of(now_ms);
    input.days = order.days;
    input.unsaved = platform::unsaved_answers();
    for (const auto& dictionary : *dictionaries) {
        const std::string name = dictionary_name(dictionary.path);
        const auto found = histories.by_dictionary.find(name);
        const History empty;
        const History& history = found == histories.by_dictionary.end() ? empty : found->second;
        // The dictionary's words, counted once each: every word is a card in each direction.
        const exchange::Contents contents = exchange::read_dictionary(dictionary.path);
        std::vector<std::string> words;
        words.reserve(contents.entries.size());
        for (const Wpis& entry : contents.entries) words.push_back(card_word(entry.english));
        std::sort(words.begin(), words.end());
        const auto distinct =
            static_cast<std::uint64_t>(std::unique(words.begin(), words.end()) - words.begin());

        std::size_t next = 0;
        const auto next_entry = [&]() -> std::optional<EntryWord> {
            if (next == contents.entries.size()) return std::nullopt;
            const Wpis& entry = contents.entries[next++];
            return EntryWord{entry.start, entry.english};
        };
        const std::size_t first_card = input.cards.size();
        const DictionaryCards made = dictionary_cards(
            history, next_entry, {Direction::english, Direction::polish}, 0, settings,
            utc_offset_ms,
            [&](std::size_t card, const StudyCard& before, const Review& review, const Card&) {
                input.answers.push_back({review.day, static_cast<std::uint32_t>(first_card + card),
                                         review.rating, before.state.state,
                                         before.state.interval_days});
            });
        for (std::size_t i = 0; i < made.answered; ++i) {
            const StudyCard& card = made.cards[i];
            input.cards.push_back({name, platform::utf8_from_cp852(card.english), card.direction,
                                   card.state, day_of(card.state.due_ms)});
        }
        input.dictionaries.emplace_back(name, 2 * distinct - made.answered);
    }

    const Stats stats = compute_stats(input);
    out << (order.tsv ? stats_tsv(stats) : stats_text(stats, order.days, colour ? painted : plain));
    if (logs.unreadable > 0) {
        err << "trelvik: nie można odczytać dzienników powtórek: " << logs.unreadable << "\n";
    }
    if (histories.counts.bad_lines > 0) {
        err << "trelvik: pominięto błędne wiersze dzienników powtórek: "
            << histories.counts.bad_lines << "\n";
    }
    return true;
}

bool show_stats(const StatsOrder& order, std::ostream& out, std::ostream& err) {
    return show_stats(order, platform::now_ms(), platform::utc_offset_ms,
                      !order.tsv && platform::colour_on_standard_output(), out, err);
}

}  // namespace learning
