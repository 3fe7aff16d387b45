/*
 * Fits the weights to the answers in the logs, stores them when they predict better than the
 * defaults, and reports in Polish. The optimize overload that takes a time does the work in a
 * fixed order: logs, fit, weights file, replay of the answered cards with the weights then in use,
 * report. optimize_text builds the report from figures alone, with the helpers above it laying out
 * the tables. The weights file is read before it is written, so that the other choices it holds
 * are carried over.
 */
#include "learning/optimize_command.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "console/command_text.hpp"
#include "console/plural.hpp"
#include "learning/command_support.hpp"
#include "learning/log_files.hpp"
#include "learning/weights_file.hpp"
#include "platform/clock.hpp"
#include "storage/paths.hpp"

namespace learning {
namespace {

// A number with `places` decimals and a decimal comma, as Polish writes it.
std::string decimal(double value, int places) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string shown = text;
    for (char& c : shown) {
        if (c == '.') c = ',';
    }
    return shown;
}

// Pads on the left, counting bytes, so it lines up plain ASCII only; a text already too wide comes
// back whole.
std::string right(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string measures(const Fit& fit) {
    const auto row = [](const char* name, const Evaluation& e) {
        return std::string(name) + right(decimal(e.log_loss, 4), 10) +
               right(decimal(e.rmse_bins, 4), 13) + "\n";
    };
    // The names are padded by hand to 19 columns, since ś takes two bytes in UTF-8; with the 10 of
    // the first figure, the rows end under the last letter of "log loss".
    return "                     log loss   RMSE(bins)\n" +
           row("wagi domyślne      ", fit.with_defaults) + row("wagi dopasowane    ", fit.fitted);
}

std::string outlook_table(std::span<const RetentionOutlook> outlook, double retention) {
    if (outlook.empty()) return {};
    std::string text =
        "\nPrzez rok, karty dotąd powtarzane (bez nowych):\n"
        "retencja   powtórek dziennie   zapamiętanych po roku\n";
    for (const RetentionOutlook& row : outlook) {
        const auto percent = [](double share) {
            // Rounded, not cut: 0.29 * 100 is just under 29 in a double, and a cast alone would
            // show 28%.
            return std::to_string(static_cast<int>(std::lround(share * 100))) + "%";
        };
        text += right(percent(row.retention), 8) + right(decimal(row.reviews_per_day, 1), 20) +
                right(percent(row.remembered), 24);
        // A retention in use that is none of the rows leaves the table without a mark.
        if (std::abs(row.retention - retention) < 1e-9) text += "  (teraz)";
        text += "\n";
    }
    return text;
}

}  // namespace

std::string optimize_text(const Fit& fit, std::span<const RetentionOutlook> outlook,
                          double retention, bool fitted_before) {
    const std::string kept =
        fitted_before ? "Zostają wagi dopasowane wcześniej.\n" : "Zostają wagi domyślne.\n";
    switch (fit.outcome) {
        case Fit::Outcome::too_few_reviews:
            // fit_weights gives this outcome only below minimum_reviews, so the difference shown
            // cannot wrap round.
            return "Za mało powtórek, by dopasować wagi: " + std::to_string(fit.scored) +
                   ", a potrzeba co najmniej " + std::to_string(minimum_reviews) + " (brakuje " +
                   std::to_string(minimum_reviews - fit.scored) +
                   ").\nLiczą się odpowiedzi co najmniej dzień po poprzedniej odpowiedzi na tę "
                   "samą kartę.\n" +
                   kept;
        case Fit::Outcome::no_better:
            return "Dopasowane wagi nie przewidują lepiej niż domyślne.\n" + kept + measures(fit) +
                   outlook_table(outlook, retention);
        case Fit::Outcome::fitted:
            break;
    }
    std::string text;
    for (std::size_t i = 0; i < weight_count; ++i) {
        char number[32];
        // A decimal point here, unlike in the tables, because a comma separates the weights.
        std::snprintf(number, sizeof number, "%.4f", fit.weights[i]);
        text += (i > 0 ? ", " : "") + std::string(number);
    }
    text += "\nWagi FSRS-6 dopasowane do " +
            polish_count(fit.scored, "powtórki", "powtórek", "powtórek") + " (" +
            polish_count(fit.answers, "odpowiedzi", "odpowiedzi", "odpowiedzi") + ").\n";
    return text + measures(fit) + outlook_table(outlook, retention);
}

bool optimize(const OptimizeOrder& order, std::int64_t now_ms, const UtcOffset& utc_offset,
              std::ostream& out, std::ostream& err) {
    const auto dictionaries = named_dictionaries(order.dictionary, err);
    if (!dictionaries) return false;
    const Histories histories = histories_of(read_logs);
    // In order of their names, so that a fit never depends on the order a map keeps.
    std::vector<History> taken;
    for (const auto& [name, history] : histories.by_dictionary) {
        // Without a name, every dictionary in the logs counts towards the fit, while the outlook
        // below covers just those in `dictionaries`.
        if (!order.dictionary || name == dictionary_name((*dictionaries)[0].path)) {
            taken.push_back(history);
        }
    }
    // The order settles how training_set numbers the cards, and which of two dictionaries' answers
    // of one millisecond comes first.
    std::sort(taken.begin(), taken.end(),
              [](const History& a, const History& b) { return a.dictionary < b.dictionary; });
    const Fit fit = fit_weights(training_set(taken, utc_offset));

    WeightsFileRead file = read_weights_file();
    const bool fitted = fit.outcome == Fit::Outcome::fitted;
    if (const auto fault = weights_file_fault(file)) {
        // A damaged file gives way to the new weights; one that cannot be read is said when
        // the write fails.
        if (file.state == WeightsFileRead::State::damaged || !fitted) {
            report_failure(err,
                           *fault + (fitted ? "; zapisuję go od nowa" : "; zostają wagi domyślne"));
        }
    }
    bool written = true;
    if (fitted) {
        // Only this part of the choices is replaced. The time is cut to whole seconds: 1234567
        // becomes 1234000.
        file.choices.fitted = FittedWeights{fit.weights, now_ms - now_ms % 1000, fit.answers};
        written = write_weights_file(file.choices);
        if (!written) report_failure(err, "nie można zapisać " + weights_file_path());
    }

    // Each answered card of the dictionaries, replayed with the weights in use now.
    const SchedulerSettings settings = scheduler_settings(file.choices);
    // `settings` already has the weights just fitted, since file.choices was changed above; the
    // replay has to stay after that block.
    std::vector<RetentionOutlook> outlook;
    if (fit.outcome != Fit::Outcome::too_few_reviews) {
        std::vector<Card> cards;
        for (const auto& dictionary : *dictionaries) {
            const auto found = histories.by_dictionary.find(dictionary_name(dictionary.path));
            if (found == histories.by_dictionary.end()) continue;
            DictionaryEntries entries(dictionary.path);
            const DictionaryCards made = dictionary_cards(
                found->second, [&] { return entries.next(); },
                {Direction::english, Direction::polish}, 0, settings, utc_offset);
            // The answered cards stand first in made.cards, `answered` of them.
            for (std::size_t i = 0; i < made.answered; ++i) cards.push_back(made.cards[i].state);
        }
        outlook = retention_outlook(cards, settings.w, learner_day(now_ms, utc_offset(now_ms)),
                                    outlook_retentions);
    }
    const bool fitted_before = !fitted && file.choices.fitted.has_value();
    out << optimize_text(fit, outlook, settings.desired_retention, fitted_before);
    if (fit.outcome == Fit::Outcome::fitted && written) {
        out << "Zapisano je w " << weights_file_path() << ".\n";
    }
    say_log_faults(histories, err);
    // True also when nothing was fitted, as then there was nothing to write; faults in the logs do
    // not change it.
    return written;
}

bool optimize(const OptimizeOrder& order, std::ostream& out, std::ostream& err) {
    return optimize(order, platform::now_ms(), platform::utc_offset_ms, out, err);
}

}  // namespace learning
