/*
 * Decides when a session's words go to the synthesiser and which keys are offered for hearing them
 * again. The session's events move one flag, answered_, and key() reads it to tell which side of
 * the card may be said. Speech goes out through say_english() and say_meanings(), which both check
 * the sound setting and the session's end. notes() has to run before keys() has anything to name,
 * as it is what looks at the voices.
 */
#include "learning/session_voice.hpp"

#include "platform/cp852.hpp"

namespace learning {
namespace {

using platform::SpeechState;
using platform::Voice;

bool is_key(const SessionKey& key, platform::key::Extended wanted) {
    return key.extended && key.prefix == wanted.prefix && key.code == wanted.code;
}

// Whether a voice may be heard: ready, or still being loaded (it speaks once it is).
bool may_speak(SpeechState state) {
    return state == SpeechState::ready || state == SpeechState::starting;
}

}  // namespace

platform::SoundSetting sound_for_session(const LearnOrder& order) {
    platform::SoundSetting setting = platform::kept_sound_setting();
    // With neither choice made on the command line, nothing is written back.
    if (!order.sound && !order.english_voice) return setting;
    if (order.sound) setting.sound = *order.sound;
    if (order.english_voice) setting.english = *order.english_voice;
    // A choice that cannot be kept still holds for this session.
    platform::keep_sound_setting(setting);
    return setting;
}

SessionVoice::SessionVoice(platform::Speech& speech, const platform::SoundSetting& setting,
                           std::chrono::milliseconds loading_wait)
    : speech_(speech), setting_(setting), loading_wait_(loading_wait) {}

void SessionVoice::question_shown(const ShownCard& card) {
    answered_ = false;
    if (card.direction == Direction::polish) say_english(card);
}

void SessionVoice::verdict_shown(const ShownCard& card) {
    answered_ = true;
    if (card.direction == Direction::english) say_english(card);
}

void SessionVoice::card_left() {
    answered_ = false;
    if (setting_.sound && !ended_) speech_.stop();
}

void SessionVoice::session_ended() {
    // The stop comes before ended_ is set, as this check reads that flag.
    if (setting_.sound && !ended_) speech_.stop();
    ended_ = true;
}

bool SessionVoice::key(const SessionKey& key, const ShownCard& card) {
    // Each side is said only while it is on the screen: the question's side, or both once
    // the verdict is drawn.
    if (is_key(key, say_again_key)) {
        if (answered_ || card.direction == Direction::polish) say_english(card);
        // Reported as handled even when the side may not be said yet.
        return true;
    }
    if (is_key(key, say_meanings_key)) {
        if (answered_ || card.direction == Direction::english) say_meanings(card);
        return true;
    }
    return false;
}

std::vector<std::string> SessionVoice::notes() {
    if (!setting_.sound || noted_) return {};
    noted_ = true;
    // Only the English voice is waited for; the Polish one is read below as it stands, and still
    // loading is enough to name its key.
    const SpeechState english = speech_.settled_state(setting_.english, loading_wait_);
    if (!may_speak(english)) {
        return {"Słowa nie będą wymawiane, bo "_cp852 +
                platform::speech_problem(english, setting_.english) +
                ". Dźwięk wyłącza trelvik learn --sound off."_cp852};
    }
    // An earlier return leaves keys_ empty; a missing Polish voice leaves it at F2 alone.
    keys_ = "F2 - wymowa";
    const SpeechState polish = speech_.state(Voice::polish);
    if (!may_speak(polish)) {
        return {"Znaczenia nie będą czytane, bo "_cp852 +
                platform::speech_problem(polish, Voice::polish) + "."};
    }
    keys_ += "   F3 - znaczenia";
    return {};
}

std::string SessionVoice::keys() {
    return keys_;
}

void SessionVoice::say_english(const ShownCard& card) {
    if (!setting_.sound || ended_) return;
    speech_.speak(card.english, setting_.english);
}

void SessionVoice::say_meanings(const ShownCard& card) {
    if (!setting_.sound || ended_ || card.meanings.empty()) return;
    // Joined so that one call says them all: "dom" and "budynek" become "dom, budynek".
    std::string meanings;
    for (const std::string& meaning : card.meanings) {
        if (!meanings.empty()) meanings += ", ";
        meanings += meaning;
    }
    speech_.speak(meanings, Voice::polish);
}

}  // namespace learning
