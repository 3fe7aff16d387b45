// The learning session: `trelvik learn`. Cards come as the review logs schedule them (FSRS-6),
// each question as the quiz asks it, each answer graded, saved to this device's log before
// the next card shows, until ESC or until nothing is due within 20 minutes and no new card is
// left for today. Then the session's counts, today's retention and when the next card is due.
// Once one direction of a word has been answered on a learner's day, the other waits for the
// next day. A voice (or a test) may listen to the session (session_listener.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "learning/review_log.hpp"
#include "learning/session_listener.hpp"
#include "platform/speech.hpp"

namespace learning {

// The order new cards come in: the most common words first (by the word lists of scowl,
// storage/common_words.hpp), the dictionary's order, or at random.
enum class NewCardOrder { common, file, random };

// learn [DICTIONARY] [--new N] [--direction en|pl|both] [--order common|file|random]
//       [--sound on|off] [--voice en-gb|en-us] [--retention R]
struct LearnOrder {
    std::optional<std::string> dictionary;  // UTF-8; nothing: chosen on the choice screen
    std::size_t new_cards = 20;             // new cards a day, those first answered today included
    std::vector<Direction> directions{Direction::polish, Direction::english};
    // Nothing: the most common first where the lists are installed, else the dictionary's order.
    std::optional<NewCardOrder> order;
    // Whether words are said, and in which English voice; nothing: as kept on this machine
    // (learning/session_voice.hpp).
    std::optional<bool> sound;
    std::optional<platform::Voice> english_voice;
    // The retention to schedule for (0.70 to 0.97), kept in the weights file from then on;
    // nothing: the file's, or 0.90.
    std::optional<double> retention;
};

// The clock a session reads: the time now, and the local offset from UTC at a moment (both
// in milliseconds). The platform's, but for tests.
struct LearnClock {
    std::function<std::int64_t()> now_ms;
    std::function<std::int64_t(std::int64_t)> utc_offset_ms;
};
LearnClock system_clock();

// Runs a session on the console that is attached (the screens' keys and window); the
// dictionary is the one named, or the one chosen on the choice screen. False when the named
// dictionary does not exist or none was chosen. `listener`, when given, hears the session.
bool run_learn_session(const LearnOrder& order, const LearnClock& clock,
                       SessionListener* listener = nullptr);

// The command: reports a dictionary that does not exist on `err`, then runs the session in
// the terminal, which is given back as it was however the session ends, with the voice the
// order and the kept setting choose (learning/session_voice.hpp) listening. True when a
// session ran.
bool learn(const LearnOrder& order, std::ostream& err);

}  // namespace learning
