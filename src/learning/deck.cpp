#include "learning/deck.hpp"

#include <algorithm>

namespace learning {

Deck::Deck(const std::vector<Card>& cards, const std::vector<std::size_t>& fresh_order,
           std::size_t new_allowed, std::int64_t start_ms, const SchedulerSettings& settings)
    : fresh_(fresh_order), fresh_allowed_(new_allowed) {
    std::vector<std::pair<double, std::size_t>> due;
    for (std::size_t card = 0; card < cards.size(); ++card) {
        const Card& state = cards[card];
        if (state.state == CardState::fresh) continue;
        if (state.due_ms <= start_ms) {
            due.emplace_back(retrievability(state, start_ms, settings), card);
        } else {
            waiting_.push({state.due_ms, card});
        }
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [chance, card] : due) due_at_start_.push_back(card);
}

std::optional<std::size_t> Deck::next(std::int64_t now_ms) {
    const auto take_waiting = [&]() {
        const std::size_t card = waiting_.top().card;
        waiting_.pop();
        return card;
    };
    if (!waiting_.empty() && waiting_.top().due_ms <= now_ms) return take_waiting();
    if (next_due_ < due_at_start_.size()) return due_at_start_[next_due_++];
    if (new_cards_left()) {
        --fresh_allowed_;
        return fresh_[next_fresh_++];
    }
    if (!waiting_.empty() && waiting_.top().due_ms <= now_ms + look_ahead_ms) {
        return take_waiting();
    }
    return std::nullopt;
}

void Deck::answered(std::size_t card, const Card& state) {
    waiting_.push({state.due_ms, card});
}

std::optional<std::int64_t> Deck::next_due() const {
    if (waiting_.empty()) return std::nullopt;
    return waiting_.top().due_ms;
}

void Deck::not_answered(std::size_t card, const Card& state) {
    if (state.state != CardState::fresh) {
        answered(card, state);
    } else if (next_fresh_ > 0 && fresh_[next_fresh_ - 1] == card) {
        --next_fresh_;
        ++fresh_allowed_;
    }
}

}  // namespace learning
