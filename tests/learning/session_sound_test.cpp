// The sound setting a session speaks with: kept on this machine, changed by the command line.
#include <gtest/gtest.h>

#include <optional>

#include "learning/session_voice.hpp"
#include "platform/posix/environment.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::SoundSetting;
using platform::Voice;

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

    std::optional<test::ScopedVariable> state_;
};

TEST_F(SessionSoundTest, AChoiceOnTheCommandLineHoldsForLaterSessions) {
    learning::LearnOrder order;
    EXPECT_EQ(learning::sound_for_session(order), SoundSetting{});
    EXPECT_FALSE(std::filesystem::exists(directory() / "state"));  // nothing chosen, nothing kept

    order.sound = false;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_british}));
    order = {};
    order.english_voice = Voice::english_american;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_american}));
    EXPECT_EQ(learning::sound_for_session({}), (SoundSetting{false, Voice::english_american}));
    EXPECT_EQ(read(directory() / "state/trelvik/sound"), "sound off\nvoice en-us\n");
}

TEST_F(SessionSoundTest, AChoiceThatCannotBeKeptStillHoldsForTheSession) {
    write(directory() / "state", "a file where the folder would be");
    learning::LearnOrder order;
    order.sound = false;
    EXPECT_EQ(learning::sound_for_session(order), (SoundSetting{false, Voice::english_british}));
    EXPECT_EQ(learning::sound_for_session({}), SoundSetting{});
}

}  // namespace
