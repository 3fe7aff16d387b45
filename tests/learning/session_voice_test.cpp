// What the session's voice says at each moment of a session, through a recording synthesiser.
#include "learning/session_voice.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp852.hpp"
#include "support/recording_speech.hpp"

namespace {

using learning::Direction;
using learning::SessionKey;
using learning::ShownCard;
using platform::SpeechState;
using platform::Voice;
using Said = std::vector<std::string>;

// Drives a SessionVoice through the calls a session makes, question_shown, verdict_shown,
// card_left and session_ended with keys in between, and compares what reaches a RecordingSpeech.
// The recorder's list grows through a test: an utterance is written as voice code and text, a
// cut-off as "stop". The card's direction decides when its English word may be heard: with
// Direction::polish it is the question and is said at once, with Direction::english it is the
// answer and waits for the verdict. The voice remembers between calls whether the verdict is out
// and whether the session has ended.
const ShownCard english_shown{"through", {"przez"_cp852, "poprzez"_cp852}, Direction::polish};
const ShownCard english_asked{"though", {"chociaż"_cp852}, Direction::english};

// An extended key is true, then its prefix and code; a plain key is false, prefix 0 and one code.
// The voice needs all three to tell F2 from a plain key with the same code.
SessionKey extended(platform::key::Extended key) {
    return {true, key.prefix, key.code};
}
const SessionKey say_again = extended(learning::say_again_key);
const SessionKey say_meanings = extended(learning::say_meanings_key);

class SessionVoiceTest : public ::testing::Test {
  protected:
    // Declared before the voice, which speaks through it: members are built in this order and
    // destroyed in reverse, so the recorder outlives its user.
    test::RecordingSpeech speech;
    learning::SessionVoice voice{speech, platform::SoundSetting{}};
};

TEST_F(SessionVoiceTest, AShownEnglishWordIsSaidAtOnceAndAgainOnF2) {
    voice.question_shown(english_shown);
    EXPECT_EQ(speech.said(), Said{"en-gb through"});

    EXPECT_TRUE(voice.key(say_again, english_shown));  // while the answer is typed
    voice.verdict_shown(english_shown);
    EXPECT_TRUE(voice.key(say_again, english_shown));  // at the key wait
    voice.card_left();
    // One saying for the question and one for each F2. The verdict adds none, since this word was
    // already heard when the card was shown.
    EXPECT_EQ(speech.said(), (Said{"en-gb through", "en-gb through", "en-gb through", "stop"}));
}

TEST_F(SessionVoiceTest, AnAskedEnglishWordIsSaidOnlyOnceTheVerdictIsDrawn) {
    voice.question_shown(english_asked);
    // True although nothing is said: the key belongs to the voice even when it must keep silent,
    // so the session does not take it as typing.
    EXPECT_TRUE(voice.key(say_again, english_asked));  // would give the answer away
    EXPECT_EQ(speech.said(), Said{});

    voice.verdict_shown(english_asked);
    EXPECT_EQ(speech.said(), Said{"en-gb though"});
    EXPECT_TRUE(voice.key(say_again, english_asked));
    EXPECT_EQ(speech.said(), (Said{"en-gb though", "en-gb though"}));
}

TEST_F(SessionVoiceTest, F3SaysThePolishMeaningsOnlyWhileTheyAreOnTheScreen) {
    // Shown as the question: at once.
    voice.question_shown(english_asked);
    EXPECT_TRUE(voice.key(say_meanings, english_asked));
    EXPECT_EQ(speech.said(), Said{"pl chociaż"});
    voice.card_left();

    // Asked for: only after the verdict, every meaning in its order.
    voice.question_shown(english_shown);
    EXPECT_TRUE(voice.key(say_meanings, english_shown));
    voice.verdict_shown(english_shown);
    EXPECT_TRUE(voice.key(say_meanings, english_shown));
    // The F3 pressed before the second card's verdict left no entry. After it, both meanings go
    // out as one utterance, joined by a comma.
    EXPECT_EQ(speech.said(), (Said{"pl chociaż", "stop", "en-gb through", "pl przez, poprzez"}));
}

TEST_F(SessionVoiceTest, ANewCardDoesNotInheritTheLastOnesVerdict) {
    voice.question_shown(english_shown);
    voice.verdict_shown(english_shown);
    voice.card_left();
    voice.question_shown(english_asked);
    // Silent, because question_shown took back the verdict of the card before; had it stayed,
    // "en-gb though" would be a third entry.
    voice.key(say_again, english_asked);
    EXPECT_EQ(speech.said(), (Said{"en-gb through", "stop"}));
}

TEST_F(SessionVoiceTest, KeysThatAreNotTheVoicesAreLeftToTheSession) {
    // Each differs from F2 and F3 in at least one field. The one with cursor_prefix shares the
    // flag and the code with F2, so only the prefix tells them apart.
    const SessionKey others[] = {
        {false, 0, 'a'},
        {false, 0, 13},
        {false, 0, say_again.code},  // a one-byte key with F2's second byte
        extended(platform::key::function(4)),
        {true, platform::key::cursor_prefix, say_again.code},
        extended(platform::key::up),
    };
    voice.question_shown(english_shown);
    // With the verdict out, F2 and F3 would both speak, so silence below is owed to the key and
    // not to the moment.
    voice.verdict_shown(english_shown);
    for (const SessionKey& key : others) {
        EXPECT_FALSE(voice.key(key, english_shown)) << int(key.prefix) << ' ' << int(key.code);
    }
    EXPECT_EQ(speech.said(), Said{"en-gb through"});
}

TEST_F(SessionVoiceTest, NothingIsSaidAfterTheSessionEnds) {
    voice.question_shown(english_shown);
    voice.session_ended();
    voice.key(say_again, english_shown);
    voice.key(say_meanings, english_asked);
    voice.question_shown(english_shown);
    voice.verdict_shown(english_asked);
    voice.card_left();
    voice.session_ended();
    // The first session_ended gives the one "stop"; the card_left and the second session_ended
    // after it add no other.
    EXPECT_EQ(speech.said(), (Said{"en-gb through", "stop"}));
}

TEST(SessionVoice, SoundOffSaysNothingAndNotesNothing) {
    test::RecordingSpeech speech;
    learning::SessionVoice voice(speech, {false, Voice::english_british});
    EXPECT_EQ(voice.notes(), Said{});
    EXPECT_EQ(voice.keys(), "");
    for (const ShownCard& card : {english_shown, english_asked}) {
        voice.question_shown(card);
        voice.key(say_again, card);
        voice.verdict_shown(card);
        voice.key(say_again, card);
        voice.key(say_meanings, card);
        voice.card_left();
    }
    voice.session_ended();
    // Not even a "stop": with the sound off, leaving a card or ending the session does not reach
    // the synthesiser.
    EXPECT_EQ(speech.said(), Said{});
}

TEST(SessionVoice, TheChosenEnglishVoiceSaysTheWords) {
    test::RecordingSpeech speech;
    learning::SessionVoice voice(speech, {true, Voice::english_american});
    voice.question_shown(english_shown);
    // Another card than the question's: each call goes by the card it is handed, so this one's
    // English word is due now.
    voice.verdict_shown(english_asked);
    EXPECT_EQ(speech.said(), (Said{"en-us through", "en-us though"}));
}

TEST(SessionVoice, TheNotesSayOnceWhyAVoiceIsSilentAndTheKeysNameWhatSpeaks) {
    const auto problem = [](SpeechState state, Voice voice) {
        return platform::utf8_from_cp852(platform::speech_problem(state, voice));
    };
    const std::string silent = "Słowa nie będą wymawiane, bo ";
    const std::string off = ". Dźwięk wyłącza trelvik learn --sound off.";
    const std::string both = "F2 - wymowa   F3 - znaczenia";
    // The English voice carries the session. Without it the note says the words are silent and no
    // key is offered, even where Polish is ready, as in the fourth row. Without Polish alone, only
    // F3 and the meanings are lost.
    const struct {
        SpeechState english;
        SpeechState polish;
        Voice voice;
        std::string note;  // UTF-8; empty: none
        std::string keys;
    } cases[] = {
        {SpeechState::ready, SpeechState::ready, Voice::english_british, "", both},
        // Still being loaded: it speaks once it is.
        {SpeechState::starting, SpeechState::starting, Voice::english_british, "", both},
        {SpeechState::ready, SpeechState::no_voice, Voice::english_british,
         "Znaczenia nie będą czytane, bo " + problem(SpeechState::no_voice, Voice::polish) + ".",
         "F2 - wymowa"},
        {SpeechState::no_voice, SpeechState::ready, Voice::english_american,
         silent + problem(SpeechState::no_voice, Voice::english_american) + off, ""},
        {SpeechState::not_built_in, SpeechState::not_built_in, Voice::english_british,
         silent + problem(SpeechState::not_built_in, Voice::english_british) + off, ""},
        {SpeechState::no_sound_device, SpeechState::no_sound_device, Voice::english_british,
         silent + problem(SpeechState::no_sound_device, Voice::english_british) + off, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note + " | " + c.keys);
        test::RecordingSpeech speech;
        // The states are in place before the voice is built, so it meets them from its first call.
        speech.states[c.voice] = c.english;
        speech.states[Voice::polish] = c.polish;
        learning::SessionVoice voice(speech, {true, c.voice});
        const auto notes = voice.notes();
        if (c.note.empty()) {
            EXPECT_EQ(notes, Said{});
        } else {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(platform::utf8_from_cp852(notes[0]), c.note);
        }
        // Plain ASCII, the same bytes in CP852 and UTF-8, so no conversion is needed here.
        EXPECT_EQ(voice.keys(), c.keys);
        EXPECT_EQ(voice.notes(), Said{});  // once
        EXPECT_EQ(speech.said(), Said{});  // and nothing said for it
    }
}

}  // namespace
