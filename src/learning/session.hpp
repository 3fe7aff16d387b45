// What the parts of a learning session share: the session's state, the screen of one card
// (session_screen.cpp) and the end screen (session_end.cpp). learn_session.cpp makes the
// session and runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "learning/answer_judge.hpp"
#include "learning/card_entries.hpp"
#include "learning/cards.hpp"
#include "learning/deck.hpp"
#include "learning/dictionary_answers.hpp"
#include "learning/learn.hpp"
#include "learning/retention.hpp"
#include "learning/session_listener.hpp"
#include "platform/screen_model.hpp"

namespace learning {

inline constexpr std::size_t no_sibling = std::numeric_limits<std::size_t>::max();

// What the session has counted of today's answers.
struct SessionCounts {
    unsigned good = 0;    // rated Good or Easy
    unsigned almost = 0;  // Hard
    unsigned wrong = 0;   // Again
    Retention reviews;    // today's answers that count for retention (retention.hpp)
    Retention first;      // today's first answers to every card
};

struct Session {
    Session(const LearnOrder& order_, const LearnClock& clock_, SessionListener* listener_,
            std::string path_);

    const LearnOrder& order;
    const LearnClock& clock;
    SessionListener* listener;  // null: nobody listens
    std::string path;           // the dictionary, file form
    std::string name;           // as the logs name it
    bool inflection = false;
    bool colour = true;
    SchedulerSettings settings;
    DictionaryCards made;
    CardEntries entries;
    std::int64_t today = 0;
    std::vector<std::int64_t> last_answer_day;  // each card's; never answered: before all days
    std::vector<std::size_t> sibling;           // each card's other direction, or no_sibling
    SessionCounts counts;
    unsigned unsaved = 0;
    bool card_left_open = false;  // the session ended during a retry: that card is not counted
    // What the judge weighs beyond the card: every entry's answers and the Polish base forms.
    // They are prepared on a thread of their own from the first card on (see
    // start_preparing), and taken at the first answer that is not plainly right.
    struct Judging {
        DictionaryAnswers answers;
        BaseForms base_forms;
    };
    std::future<Judging> preparing;
    std::optional<Judging> judging;

    std::int64_t day_of(std::int64_t time_ms) const;
    // Sets the window's colour, unless the learner asked for none (NO_COLOR).
    void paint(platform::Colour colour) const;
    // Counts an answer of `rating` to `card`, whose state was `before`, and marks it answered
    // today.
    void count(std::size_t card, CardState before, Rating rating);
};

// How many cards are left to ask, the one shown included.
struct Left {
    std::size_t due;
    std::size_t fresh;
};

enum class CardEnd {
    next,       // on to the next card
    ask_again,  // the answer was taken back: the card is asked again
    stop,       // ESC: the session ends
};

// One card, from the cleared screen to the key after its verdict.
CardEnd one_card(Session& session, Deck& deck, std::size_t card, const Left& left);

// The end of the session: its counts, today's retention, what comes next.
void show_end(const Session& session, const Deck& deck, std::int64_t started_ms);

}  // namespace learning
