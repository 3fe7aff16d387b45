/*
 * Deals a session's cards from three sources: a set ordered by due time, the cards due at the
 * start, and the new cards. The two lists are not shortened as cards are dealt; next_due_ and
 * next_fresh_ mark how far each has gone. waiting_due_ repeats the due time of each card in the
 * set, so wait() and stop_waiting() must change the two together.
 */
#include "learning/deck.hpp"

#include <algorithm>

namespace learning {

Deck::Deck(const std::vector<Card>& cards, const std::vector<std::size_t>& fresh_order,
           std::size_t new_allowed, std::int64_t start_ms, const SchedulerSettings& settings,
           std::size_t fresh_first)
    : waiting_due_(cards.size(), not_waiting),
      fresh_(fresh_order),
      fresh_allowed_(new_allowed),
      fresh_first_(fresh_first) {
    std::vector<std::pair<double, std::size_t>> due;
    for (std::size_t card = 0; card < cards.size(); ++card) {
        const Card& state = cards[card];
        if (state.state == CardState::fresh) continue;
        if (state.due_ms <= start_ms) {
            due.emplace_back(retrievability(state, start_ms, settings), card);
        } else {
            wait(card, state.due_ms);
        }
    }
    // The sort looks at the chance of recall alone and is stable, so cards with equal chances keep
    // their order in `cards`.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [chance, card] : due) due_at_start_.push_back(card);
}

void Deck::wait(std::size_t card, std::int64_t due_ms) {
    // An earlier wait is removed first, or the card would stand in the set twice, under its old
    // time and its new one.
    stop_waiting(card);
    waiting_.insert({due_ms, card});
    waiting_due_[card] = due_ms;
}

void Deck::stop_waiting(std::size_t card) {
    if (waiting_due_[card] == not_waiting) return;
    waiting_.erase({waiting_due_[card], card});
    waiting_due_[card] = not_waiting;
}

std::optional<std::size_t> Deck::next(std::int64_t now_ms) {
    const auto take_waiting = [&]() {
        // The number is copied before stop_waiting() erases the element that holds it.
        const std::size_t card = waiting_.begin()->card;
        stop_waiting(card);
        return card;
    };
    const auto take_fresh = [&]() {
        --fresh_allowed_;
        return fresh_[next_fresh_++];
    };
    // New cards put first pass even a waiting card that is due, yet they still use up the day's
    // allowance.
    if (next_fresh_ < fresh_first_ && new_cards_left()) return take_fresh();
    if (!waiting_.empty() && waiting_.begin()->due_ms <= now_ms) return take_waiting();
    if (next_due_ < due_at_start_.size()) return due_at_start_[next_due_++];
    if (new_cards_left()) return take_fresh();
    // At 10:00 a card due at 10:15 is dealt now, while one due at 10:25 ends the session.
    if (!waiting_.empty() && waiting_.begin()->due_ms <= now_ms + look_ahead_ms) {
        return take_waiting();
    }
    return std::nullopt;
}

void Deck::answered(std::size_t card, const Card& state) {
    wait(card, state.due_ms);
}

void Deck::take_back(std::size_t card) {
    stop_waiting(card);
}

void Deck::bury(std::size_t card) {
    stop_waiting(card);
    // Where the card stands among those not yet asked, if it does.
    const auto place = [card](const std::vector<std::size_t>& cards, std::size_t from) {
        return std::find(cards.begin() + static_cast<std::ptrdiff_t>(from), cards.end(), card);
    };
    // The search starts at next_due_, so only a card not yet dealt is erased and the position
    // stays right.
    if (const auto due = place(due_at_start_, next_due_); due != due_at_start_.end()) {
        due_at_start_.erase(due);
    }
    if (const auto fresh = place(fresh_, next_fresh_); fresh != fresh_.end()) {
        // The cards behind move up by one, so the count put first must shrink too: with 2 first
        // and the one at place 1 buried, only place 0 remains ahead.
        if (static_cast<std::size_t>(fresh - fresh_.begin()) < fresh_first_) --fresh_first_;
        fresh_.erase(fresh);
    }
}

std::optional<std::int64_t> Deck::next_due() const {
    if (waiting_.empty()) return std::nullopt;
    return waiting_.begin()->due_ms;
}

void Deck::not_answered(std::size_t card, const Card& state) {
    if (state.state != CardState::fresh) {
        answered(card, state);
    } else if (next_fresh_ > 0 && fresh_[next_fresh_ - 1] == card) {
        // Undoes both steps of take_fresh(), the position and the allowance. This holds only for
        // the new card dealt last; stepping back for another would deal the wrong one again.
        --next_fresh_;
        ++fresh_allowed_;
    }
}

}  // namespace learning
