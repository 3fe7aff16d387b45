// The order in which a session asks its cards.
#include "learning/deck.hpp"

#include <gtest/gtest.h>

namespace {

using learning::Card;
using learning::CardState;

constexpr std::int64_t minute_ms = 60 * 1000;
constexpr std::int64_t day_ms = 24 * 60 * minute_ms;
constexpr std::int64_t start = 1'765'000'000'000;

Card reviewed(CardState state, std::int64_t due_ms, double stability, std::int64_t days_ago) {
    Card card;
    card.state = state;
    card.due_ms = due_ms;
    card.stability = stability;
    card.difficulty = 5;
    card.last_review_ms = start - days_ago * day_ms;
    card.reps = 3;
    return card;
}

// Everything the deck gives at `now`, taking each card without answering it.
std::vector<std::size_t> drain(learning::Deck& deck, std::int64_t now) {
    std::vector<std::size_t> order;
    while (const auto card = deck.next(now)) order.push_back(*card);
    return order;
}

struct DeckTest : testing::Test {
    std::vector<Card> cards{
        reviewed(CardState::review, start - day_ms, 10, 11),           // 0: overdue, weakest
        reviewed(CardState::review, start - 60 * minute_ms, 100, 99),  // 1: due, stronger
        Card{},                                                        // 2: new
        Card{},                                                        // 3: new
        Card{},                                                        // 4: new
        reviewed(CardState::learning, start + 5 * minute_ms, 1, 0),    // 5: a step in 5 minutes
        reviewed(CardState::review, start + 2 * day_ms, 30, 28),       // 6: due in two days
    };
    learning::SchedulerSettings settings;
};

TEST_F(DeckTest, DueCardsWeakestFirstThenNewCardsThenWhatComesDueWithinTwentyMinutes) {
    learning::Deck deck(cards, {4, 2, 3}, 2, start, settings);
    EXPECT_EQ(drain(deck, start), (std::vector<std::size_t>{0, 1, 4, 2, 5}));
    EXPECT_FALSE(deck.new_cards_left());
    EXPECT_EQ(deck.next_due(), start + 2 * day_ms);
}

TEST_F(DeckTest, ACardWhoseStepComesDueIsAskedBeforeEverythingElse) {
    learning::Deck deck(cards, {2, 3, 4}, 20, start, settings);
    ASSERT_EQ(deck.next(start), 0u);
    Card stepped = cards[0];
    stepped.state = CardState::relearning;
    stepped.due_ms = start + 10 * minute_ms;
    deck.answered(0, stepped);
    EXPECT_EQ(deck.next(start + minute_ms), 1u);       // not yet due again
    EXPECT_EQ(deck.next(start + 6 * minute_ms), 5u);   // its step came due first
    EXPECT_EQ(deck.next(start + 11 * minute_ms), 0u);  // and now this one's
    EXPECT_EQ(drain(deck, start + 11 * minute_ms), (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_FALSE(deck.new_cards_left());
}

TEST_F(DeckTest, NoNewCardsOnceTheDaysAllowanceIsUsed) {
    learning::Deck deck(cards, {2, 3, 4}, 0, start, settings);
    EXPECT_EQ(drain(deck, start), (std::vector<std::size_t>{0, 1, 5}));
    EXPECT_FALSE(deck.new_cards_left());
}

TEST_F(DeckTest, ACardLeftUnansweredKeepsItsPlace) {
    learning::Deck deck(cards, {2, 3, 4}, 2, start, settings);
    EXPECT_EQ(deck.next(start), 0u);
    deck.not_answered(0, cards[0]);  // a due card waits for its time: it is overdue
    EXPECT_EQ(deck.next(start), 0u);
    EXPECT_EQ(deck.next(start), 1u);
    EXPECT_EQ(deck.next(start), 2u);
    EXPECT_EQ(deck.new_left(), 1u);
    deck.not_answered(2, cards[2]);  // a new card is new again, and still allowed today
    EXPECT_EQ(deck.new_left(), 2u);
    EXPECT_EQ(drain(deck, start), (std::vector<std::size_t>{2, 3, 5}));
}

// A buried card is not asked and not counted among those left, wherever it stood: due, new,
// or waiting for its step.
TEST_F(DeckTest, ABuriedCardIsNeverAskedNorCounted) {
    learning::Deck deck(cards, {2, 3, 4}, 2, start, settings);
    for (const std::size_t card : {1u, 3u, 5u}) deck.bury(card);
    EXPECT_EQ(deck.due_left(), 1u);
    EXPECT_EQ(deck.new_left(), 2u);
    EXPECT_EQ(drain(deck, start), (std::vector<std::size_t>{0, 2, 4}));
    EXPECT_EQ(deck.next_due(), start + 2 * day_ms);
}

// A corrected answer moves the card to its new time; one taken back no longer waits.
TEST_F(DeckTest, AnAnswerCorrectedOrTakenBackMovesTheCard) {
    learning::Deck deck(cards, {}, 0, start, settings);
    ASSERT_EQ(deck.next(start), 0u);
    Card again = cards[0];
    again.due_ms = start + minute_ms;
    deck.answered(0, again);
    Card good = cards[0];
    good.due_ms = start + 30 * minute_ms;
    deck.answered(0, good);  // overridden: waits for the later time alone
    EXPECT_EQ(drain(deck, start + 5 * minute_ms), (std::vector<std::size_t>{5, 1}));
    EXPECT_EQ(deck.next_due(), start + 30 * minute_ms);
    deck.take_back(0);
    EXPECT_EQ(deck.next_due(), start + 2 * day_ms);
}

// New cards put first (a word's direction that waited a day for the other) come before the
// cards due; burying one of them keeps the others first.
TEST_F(DeckTest, NewCardsPutFirstComeBeforeTheDueCards) {
    learning::Deck deck(cards, {3, 2, 4}, 20, start, settings, 2);
    deck.bury(3);
    EXPECT_EQ(drain(deck, start), (std::vector<std::size_t>{2, 0, 1, 4, 5}));
}

TEST_F(DeckTest, AnEmptyDeckEndsAtOnce) {
    learning::Deck deck({}, {}, 20, start, settings);
    EXPECT_FALSE(deck.next(start));
    EXPECT_FALSE(deck.next_due());
}

}  // namespace
