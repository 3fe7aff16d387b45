// say: the text said with the voice asked for, waited for, or written to a WAV file; and the
// reason, when it cannot be, in the companion commands' words.
#include "commands/say.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "storage/wav_file.hpp"
#include "support/recording_speech.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::SpeechState;
using platform::Voice;

// Each test sets up the recording `speech` first, with a state per voice or the samples to hand
// out, then calls say() and reads the result, the two texts and the record of speech calls. The
// fixture keeps one `speech` for the whole test.
class Say : public test::ScreenTest {
  protected:
    // Both streams are emptied first, so out() and err() hold the text of the latest call only.
    // speech.said() is not emptied and goes on growing over the calls of a test.
    bool say(const SayOrder& order) {
        out_.str("");
        err_.str("");
        return say_text(order, speech, out_, err_);
    }
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

    test::RecordingSpeech speech;

  private:
    std::ostringstream out_;
    std::ostringstream err_;
};

using Said = std::vector<std::string>;

TEST_F(Say, SaysTheTextWithTheVoiceAskedForAndWaitsUntilItHasBeenSaid) {
    EXPECT_TRUE(say({"through", Voice::english_british, {}}));
    EXPECT_TRUE(say({"żółw błotny", Voice::polish, {}}));
    // The "finish" behind each text is the wait: without it the second text could be started
    // before the first had ended.
    EXPECT_EQ(speech.said(), (Said{"en-gb through", "finish", "pl żółw błotny", "finish"}));
    EXPECT_EQ(out() + err(), "");
}

TEST_F(Say, ASilentVoiceIsReportedWithItsReasonAndFails) {
    const struct {
        SpeechState state;
        std::string message;
    } cases[] = {
        {SpeechState::no_voice, "trelvik: syntezator mowy nie ma głosu polskiego (pl)"},
        {SpeechState::no_sound_device, "trelvik: nie ma na czym odtworzyć mowy"},
        {SpeechState::not_built_in, "trelvik: ten program zbudowano bez syntezatora mowy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        speech.states[Voice::polish] = c.state;
        EXPECT_FALSE(say({"żółw", Voice::polish, {}}));
        // Only the start is compared, since the message may go on after the reason; the line feed
        // at its end is checked apart.
        EXPECT_TRUE(err().starts_with(c.message)) << err();
        EXPECT_TRUE(err().ends_with("\n"));
        EXPECT_EQ(out(), "");
    }
}

TEST_F(Say, WritesTheSamplesAsAWavFileInsteadOfSpeaking) {
    speech.states[Voice::english_american] = SpeechState::no_sound_device;  // needs no sound
    // 11025 samples at 22050 a second last 0.5 s, which the message below shows with a decimal
    // comma.
    speech.samples = {22050, std::vector<std::int16_t>(11025, 1200)};
    EXPECT_TRUE(say({"tough", Voice::english_american, "Wymowa tough.wav"}));
    // No "finish" here: the samples go to the file, so there is no sound to wait for.
    EXPECT_EQ(speech.said(), (Said{"synthesise en-us tough"}));
    EXPECT_EQ(read("Wymowa tough.wav"), *wav_file(speech.samples));
    EXPECT_EQ(out(), "Zapisano Wymowa tough.wav: 0,5 s mowy\n");
}

TEST_F(Say, NothingIsWrittenOrSaidWhenTheTextOrTheFileCannotBe) {
    speech.states[Voice::polish] = SpeechState::no_voice;
    EXPECT_FALSE(say({"żółw", Voice::polish, "x.wav"}));
    EXPECT_TRUE(err().starts_with("trelvik: syntezator mowy nie ma głosu polskiego")) << err();
    EXPECT_FALSE(exists("x.wav"));

    // A character the program cannot hold: refused before anything is said.
    EXPECT_FALSE(say({"naïve", Voice::english_british, {}}));
    // ï has no place in code page 852. The record at the end of the test has no entry for this
    // text, so it was refused before the synthesiser was asked.
    EXPECT_EQ(err(), "trelvik: tekst ma znak spoza strony kodowej 852\n");

    // A directory with the file's name makes the writing fail, and only after the synthesis, which
    // is why "synthesise en-gb through" is still in the record.
    std::filesystem::create_directory(directory() / "taken.wav");
    EXPECT_FALSE(say({"through", Voice::english_british, "taken.wav"}));
    EXPECT_EQ(err(), "trelvik: nie można zapisać pliku taken.wav\n");
    EXPECT_EQ(speech.said(), (Said{"synthesise pl żółw", "synthesise en-gb through"}));
}

}  // namespace
