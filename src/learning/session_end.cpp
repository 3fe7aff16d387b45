// The end of a learning session (`trelvik learn`): what was answered, today's retention, and
// when the next card is due.
#include "console/center.hpp"
#include "console/plural.hpp"
#include "learning/session.hpp"
#include "learning/time_words.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

std::string share(const Retention& counted) {
    return std::to_string(retention_percent(counted).value_or(0)) + "% (" +
           std::to_string(counted.passed) + " z " + std::to_string(counted.total) + ")";
}

}  // namespace

void show_end(const Session& session, const Deck& deck, std::int64_t started_ms) {
    const std::int64_t now = session.clock.now_ms();
    const auto offset = [&](std::int64_t at) { return session.clock.utc_offset_ms(at); };
    platform::clear_screen();
    session.paint(platform::Colour::normal);
    platform::print("\n\n");
    center("KONIEC NAUKI\n\n");
    const SessionCounts& counts = session.counts;
    platform::print_format("    Dobrze: %u   Prawie: %u   Źle: %u\n"_cp852, counts.good,
                           counts.almost, counts.wrong);
    platform::print("    Czas nauki: " + duration(now - started_ms) + "\n");
    // Retention counts reviews; a day of new cards and steps alone says how many of its cards
    // were right at their first answer of the day instead.
    if (counts.reviews.total > 0) {
        platform::print("    Dzisiejsza skuteczność: "_cp852 + share(counts.reviews) + "\n");
    } else if (counts.first.total > 0) {
        platform::print("    Dziś dobrze za pierwszym razem: "_cp852 + share(counts.first) +
                        " - bez powtórek\n"_cp852);
    } else {
        platform::print("    Dzisiejsza skuteczność: brak powtórek\n"_cp852);
    }
    if (session.unsaved > 0) {
        platform::print("    " +
                        polish_count(session.unsaved, "niezapisana odpowiedź"_cp852,
                                     "niezapisane odpowiedzi", "niezapisanych odpowiedzi") +
                        "\n");
    }
    if (session.card_left_open) {
        platform::print("    Karta przerwana przy poprawce nie została policzona\n"_cp852);
    }
    platform::print("\n");
    const std::optional<std::int64_t> next =
        deck.due_left() > 0 ? std::optional<std::int64_t>(now) : deck.next_due();
    const bool due_today = next && session.day_of(*next) <= session.today;
    // The day is told as the calendar tells it, whatever the learner's day (from 4 a.m.).
    const auto day_and_time = [&](std::int64_t at) {
        const std::int64_t days = calendar_day(at, offset(at)) - calendar_day(now, offset(now));
        const std::string day = days == 0   ? "dziś"_cp852
                                : days == 1 ? std::string("jutro")
                                            : calendar_date(at, offset(at));
        return day + " o " + clock_time(at, offset(at));
    };
    if (!due_today && !deck.new_cards_left()) {
        center("Na dziś wszystko powtórzone\n"_cp852);
        if (next) platform::print("\n    Następna powtórka: "_cp852 + day_and_time(*next) + "\n");
    } else {
        if (due_today) {
            const std::string when = *next <= now ? std::string("teraz") : day_and_time(*next);
            platform::print("    Następna powtórka: "_cp852 + when + "\n");
        }
        if (deck.new_cards_left()) {
            platform::print(
                "    Na dziś: "_cp852 +
                polish_count(deck.new_left(), "nowa karta", "nowe karty", "nowych kart") + "\n");
        }
    }
    platform::wait_for_key();
}

}  // namespace learning
