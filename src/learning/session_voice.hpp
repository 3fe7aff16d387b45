// The voice of a learning session: the English word said when it is on the screen, its
// Polish meanings on a key, each through the system's synthesiser, never before the learner
// has answered what would give the answer away.
//
//   - a question that shows the English word (direction polish) says it at once; a question
//     that asks for it (direction english) says it once its verdict is drawn;
//   - F2 says the English word again, F3 says the Polish meanings with the Polish voice,
//     each only while what it says is on the screen;
//   - a card left cuts off its voice; after the session's end nothing is said;
//   - with sound off nothing is ever said, and no note is shown.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "learning/learn.hpp"
#include "learning/session_listener.hpp"
#include "platform/device.hpp"
#include "platform/keys.hpp"
#include "platform/speech.hpp"

namespace learning {

inline constexpr platform::key::Extended say_again_key = platform::key::function(2);
inline constexpr platform::key::Extended say_meanings_key = platform::key::function(3);

// The setting a session speaks with: the one kept on this machine with what `order` chose
// on the command line in its place; a choice made there is kept for later sessions.
platform::SoundSetting sound_for_session(const LearnOrder& order);

class SessionVoice final : public SessionListener {
  public:
    // How long notes() waits for a synthesiser still being loaded to say whether it speaks;
    // it returns as soon as that is known.
    static constexpr std::chrono::milliseconds usual_loading_wait{250};

    SessionVoice(platform::Speech& speech, const platform::SoundSetting& setting,
                 std::chrono::milliseconds loading_wait = usual_loading_wait);

    void question_shown(const ShownCard& card) override;
    void verdict_shown(const ShownCard& card) override;
    void card_left() override;
    void session_ended() override;
    bool key(const SessionKey& key, const ShownCard& card) override;

    // One line: why words will not be heard and what would give them a voice, or why the
    // meanings will not be, when the Polish voice is missing. Nothing when both speak (the
    // keys are named beside the session's own), with sound off, and the second time.
    std::vector<std::string> notes() override;

    // F2 and F3 named, as far as they speak.
    std::string keys() override;

  private:
    void say_english(const ShownCard& card);
    void say_meanings(const ShownCard& card);

    platform::Speech& speech_;
    platform::SoundSetting setting_;
    std::chrono::milliseconds loading_wait_;
    bool answered_ = false;  // the card on the screen has its verdict
    bool ended_ = false;
    bool noted_ = false;
    std::string keys_;  // the keys that speak, known once notes() has looked
};

}  // namespace learning
