// What a learning session tells whoever listens to it, at the moments a learner may hear a
// word: a card's question is on the screen, its verdict is on the screen, the session moves
// on or ends. The session calls these as they happen and never waits on them; a voice
// listens (and a test's recorder), or nothing does.
#pragma once

#include <string>
#include <vector>

#include "learning/review_log.hpp"

namespace learning {

// A card as it stands on the screen; texts in code page 852.
struct ShownCard {
    std::string english;                // the English word, as the dictionary holds it
    std::vector<std::string> meanings;  // its Polish meanings, in order
    Direction direction;                // english: the meanings were shown and the word asked
};

// A key as the session read it: one byte, or a function or cursor key's two
// (platform/keys.hpp).
struct SessionKey {
    bool extended = false;     // a function or cursor key
    unsigned char prefix = 0;  // its first byte, when extended
    unsigned char code = 0;    // the key's byte, or its second byte when extended
};

class SessionListener {
  public:
    virtual ~SessionListener() = default;

    // The question of `card` has been drawn and the learner may start typing.
    virtual void question_shown(const ShownCard& card) = 0;

    // The final verdict on `card` has been drawn (after a retry, the retry's verdict): what
    // the learner typed can no longer change.
    virtual void verdict_shown(const ShownCard& card) = 0;

    // The screen leaves the card shown last (for the next card or the end screen).
    virtual void card_left() = 0;

    // The session is over (the end screen, or ESC): nothing may be heard after this.
    virtual void session_ended() = 0;

    // A key the session itself does not use, read while `card` is on the screen: at the key
    // wait after its verdict, or while an answer is typed (then only a function or cursor
    // key, which the line editor does not keep). True when the key was the listener's, so
    // that the session reads the next one.
    virtual bool key(const SessionKey& key, const ShownCard& card) = 0;

    // Lines the session shows once, in its own look, before the first card (why a voice is
    // silent, say); code page 852. Empty when there is nothing to say.
    virtual std::vector<std::string> notes() = 0;

    // The listener's keys as the session names its own after a verdict ("F2 - wymowa"), asked
    // after notes(); code page 852. Empty when it has none.
    virtual std::string keys() = 0;
};

}  // namespace learning
