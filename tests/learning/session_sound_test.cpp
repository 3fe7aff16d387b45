// The sound setting a session speaks with: kept on this machine, changed by the command line.
#include <gtest/gtest.h>

#include <optional>

#include "learning/session_voice.hpp"
#include "platform/cp852.hpp"
#include "platform/posix/environment.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::SoundSetting;
using platform::Voice;

// Keeps sound_for_session away from the user's own settings: the fixture points XDG_STATE_HOME
// into the test's directory, so a choice is stored there under state/trelvik/sound. The tests
// follow a choice from one call to the next, then block the storing, and last build a SessionVoice
// on a speech that finds no sound server.
class SessionSoundTest : public test::ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        state_.emplace("XDG_STATE_HOME", (directory() / "state").string());
    }
    void TearDown() override {
        state_.reset();
        ScreenTest::TearDown();
    }

    // Optional because directory() is asked for only after the base's SetUp has run, and because
    // TearDown ends the override before the base's own.
    std::optional<test::ScopedVariable> state_;
};

TEST_F(SessionSoundTest, AChoiceOnTheCommandLineHoldsForLaterSessions) {
    learning::LearnOrder order;
    EXPECT_EQ(learning::sound_for_session(order), SoundSetting{});
    EXPECT_FALSE(std::filesystem::exists(directory() / "state"));  // nothing chosen, nothing kept

    order.sound = false;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_british}));
    // Cleared, so the next call carries a voice alone and the sound being off can only come from
    // what was kept.
    order = {};
    order.english_voice = Voice::english_american;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_american}));
    EXPECT_EQ(learning::sound_for_session({}), (SoundSetting{false, Voice::english_american}));
    EXPECT_EQ(read(directory() / "state/trelvik/sound"), "sound off\nvoice en-us\n");
}

TEST_F(SessionSoundTest, AChoiceThatCannotBeKeptStillHoldsForTheSession) {
    // A plain file takes the name, so no folder can be made at that path.
    write(directory() / "state", "a file where the folder would be");
    learning::LearnOrder order;
    order.sound = false;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_british}));
    // Back to the defaults: the false above held for its own call and left nothing behind.
    EXPECT_EQ(learning::sound_for_session({}), SoundSetting{});
}

TEST_F(SessionSoundTest, WithNoSoundServerTheSessionSaysOnceWhyItIsSilent) {
    // Set before open_speech, and naming a socket the test does not create.
    test::ScopedVariable server("PULSE_SERVER", "unix:" + (directory() / "no-socket").string());
    const auto speech = platform::open_speech();
    learning::SessionVoice voice(*speech, platform::SoundSetting{}, std::chrono::seconds(60));
    const auto notes = voice.notes();
    ASSERT_EQ(notes.size(), 1u);
#if defined(TRELVIK_HAVE_ESPEAK)
    const auto why = platform::SpeechState::no_sound_device;
#else
    const auto why = platform::SpeechState::not_built_in;
#endif
    // Notes come in CP852 and the literals here are UTF-8, so both parts are converted before
    // comparing.
    EXPECT_EQ(platform::utf8_from_cp852(notes[0]),
              "Słowa nie będą wymawiane, bo " +
                  platform::utf8_from_cp852(platform::speech_problem(why, Voice::english_british)) +
                  ". Dźwięk wyłącza trelvik learn --sound off.");
    EXPECT_EQ(voice.notes(), std::vector<std::string>{});
    // The session goes on: a card's word is asked for and cut off without a wait or a word.
    voice.question_shown({"through", {"przez"_cp852}, learning::Direction::polish});
    voice.card_left();
    voice.session_ended();
}

}  // namespace
