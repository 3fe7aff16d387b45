// The order in which a learning session asks its cards.
//
// First the cards whose time has come during the session (a learning or relearning step that
// is due again, a review that fell due), the one due longest first; then the cards due when
// the session began, the one least likely to be recalled first; then new cards, in the order
// given, while the day's allowance lasts (those put first before all others). When nothing
// else is left, a card due within the
// next 20 minutes comes at once, the soonest first; when there is none, the session is over.
// A card buried for the day (the other direction of a word answered today) is not asked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "learning/fsrs.hpp"

namespace learning {

// How far ahead a session takes a card when nothing else is left: 20 minutes.
inline constexpr std::int64_t look_ahead_ms = 20 * 60 * 1000;

class Deck {
  public:
    // `cards` are the states of the session's cards (fresh ones included), `fresh_order` the
    // new cards in the order they are to be met, `new_allowed` how many of them may still be
    // asked today. The first `fresh_first` of them come before every other card (a word's
    // direction that waited a day for the other).
    Deck(const std::vector<Card>& cards, const std::vector<std::size_t>& fresh_order,
         std::size_t new_allowed, std::int64_t start_ms, const SchedulerSettings& settings,
         std::size_t fresh_first = 0);

    // The card to ask at `now_ms`, or nothing when the session is over. The card is taken:
    // it comes again only after answered() puts it back.
    std::optional<std::size_t> next(std::int64_t now_ms);

    // The card `card`, taken by next(), now stands as `state` (as it was, when it was not
    // answered): it waits for its due time. Given again for a card that waits (its answer
    // corrected), it waits for the new time instead.
    void answered(std::size_t card, const Card& state);

    // The answer to `card` was taken back: it no longer waits, and is taken as by next().
    void take_back(std::size_t card);

    // The card is not asked again in this session, nor counted among the cards left.
    void bury(std::size_t card);

    // The card `card`, the last one next() took, was left unanswered and stands as `state`.
    // A new card goes back to the head of the new cards, its place in the day's allowance
    // with it; any other waits for its due time.
    void not_answered(std::size_t card, const Card& state);

    // The earliest due time among the cards not asked in this session or waiting again, and
    // whether new cards are left today; nothing when no card waits.
    std::optional<std::int64_t> next_due() const;
    bool new_cards_left() const { return new_left() > 0; }
    // The cards due when the session began that have not been asked yet, and the new cards
    // the session may still ask.
    std::size_t due_left() const { return due_at_start_.size() - next_due_; }
    std::size_t new_left() const { return std::min(fresh_.size() - next_fresh_, fresh_allowed_); }

  private:
    struct Waiting {
        std::int64_t due_ms;
        std::size_t card;
        bool operator<(const Waiting& other) const {
            return due_ms != other.due_ms ? due_ms < other.due_ms : card < other.card;
        }
    };
    static constexpr std::int64_t not_waiting = std::numeric_limits<std::int64_t>::min();

    void wait(std::size_t card, std::int64_t due_ms);
    void stop_waiting(std::size_t card);

    std::set<Waiting> waiting_;              // the soonest first
    std::vector<std::int64_t> waiting_due_;  // each card's time while it waits
    std::vector<std::size_t> due_at_start_;  // least likely to be recalled first
    std::size_t next_due_ = 0;
    std::vector<std::size_t> fresh_;
    std::size_t next_fresh_ = 0;
    std::size_t fresh_allowed_ = 0;
    std::size_t fresh_first_ = 0;
};

}  // namespace learning
