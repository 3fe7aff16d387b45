// Speech through the system's synthesiser: texts as the synthesiser takes them, the reasons
// a voice is silent, and the real synthesiser, wherever this system has one, making samples
// of a word and answering for its voices without ever holding up the caller.
#include "platform/speech.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <string>
#include <thread>

#include "platform/cp852.hpp"

namespace {

using platform::SpeechState;
using platform::Voice;

TEST(Speech, TextsReachTheSynthesiserAsUtf8WithControlBytesAsBlanks) {
    const struct {
        std::string cp852;
        std::string utf8;
    } cases[] = {
        {"żółw"_cp852, "żółw"},
        {"through", "through"},
        {"dom\tbudynek\r\n"_cp852, "dom budynek  "},
        {std::string("\x1b]2;x\x07", 6), " ]2;x "},
        {"\x7f", " "},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::speakable_text(c.cp852), c.utf8);
}

TEST(Speech, EverySilentVoiceIsExplainedAndTheVoiceIsNamed) {
    for (const auto state :
         {SpeechState::starting, SpeechState::not_built_in, SpeechState::no_synthesiser,
          SpeechState::no_voice, SpeechState::no_sound_device, SpeechState::busy}) {
        EXPECT_FALSE(platform::speech_problem(state, Voice::polish).empty());
    }
    EXPECT_EQ(platform::speech_problem(SpeechState::ready, Voice::polish), "");
    const std::string polish =
        platform::utf8_from_cp852(platform::speech_problem(SpeechState::no_voice, Voice::polish));
    EXPECT_TRUE(polish.starts_with("syntezator mowy nie ma głosu polskiego (pl)")) << polish;
    const std::string american = platform::utf8_from_cp852(
        platform::speech_problem(SpeechState::no_voice, Voice::english_american));
    EXPECT_NE(american.find("(en-us)"), std::string::npos) << american;
}

// The state of `voice` once the synthesiser has been loaded.
SpeechState loaded_state(platform::Speech& speech, Voice voice) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (speech.state(voice) == SpeechState::starting &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return speech.state(voice);
}

double root_mean_square(const platform::SpeechSamples& speech) {
    double sum = 0;
    for (const auto sample : speech.samples) sum += double(sample) * sample;
    return speech.samples.empty() ? 0 : std::sqrt(sum / double(speech.samples.size()));
}

TEST(Speech, TheSystemsSynthesiserMakesSamplesOfAWordOrSaysWhyItCannot) {
    const auto speech = platform::open_speech();
    const struct {
        std::string text;
        Voice voice;
    } words[] = {{"through", Voice::english_british}, {"żółw"_cp852, Voice::polish}};
    std::vector<platform::SpeechSamples> made;
    for (const auto& word : words) {
        SCOPED_TRACE(platform::utf8_from_cp852(word.text));
        const SpeechState state = loaded_state(*speech, word.voice);
        ASSERT_NE(state, SpeechState::starting);
        auto result = speech->synthesise(word.text, word.voice);
        if (const auto* silent = std::get_if<SpeechState>(&result)) {
            // Where the system has no voice (wine has none), it says so, and which voice.
            EXPECT_TRUE(*silent == SpeechState::no_voice || *silent == SpeechState::not_built_in ||
                        *silent == SpeechState::no_synthesiser)
                << static_cast<int>(*silent);
            EXPECT_EQ(*silent, state);
            std::cout << "not heard: "
                      << platform::utf8_from_cp852(platform::speech_problem(*silent, word.voice))
                      << "\n";
            continue;
        }
        const auto& samples = std::get<platform::SpeechSamples>(result);
        const double seconds = double(samples.samples.size()) / samples.rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 3.0);
        EXPECT_GT(root_mean_square(samples), 300.0);  // of 32767: not silence
        std::cout << "heard: " << seconds << " s, level " << root_mean_square(samples) << "\n";
        made.push_back(samples);
    }
    if (made.size() == 2) {
        EXPECT_NE(made[0].samples, made[1].samples);
    }
}

TEST(Speech, SpeakingReturnsAtOnceAndFinishingTellsWhatTheVoiceDid) {
    const auto speech = platform::open_speech();
    // Asked before the synthesiser has been loaded: it is said once it is.
    speech->speak("though", Voice::english_british);
    const SpeechState state = loaded_state(*speech, Voice::english_british);
    EXPECT_EQ(speech->finish(), state);
    // A new word cuts off the last one; stopping cuts off whatever is left.
    speech->speak("thought", Voice::english_british);
    speech->speak("tough", Voice::english_british);
    speech->stop();
    EXPECT_EQ(speech->finish(), speech->state(Voice::english_british));
    // Closed while it speaks.
    speech->speak("through", Voice::english_british);
}

TEST(Speech, ASettledStateIsWaitedForOnlyWhileTheSynthesiserIsLoaded) {
    const auto speech = platform::open_speech();
    const SpeechState settled =
        speech->settled_state(Voice::english_british, std::chrono::seconds(60));
    EXPECT_NE(settled, SpeechState::starting);
    EXPECT_EQ(speech->state(Voice::english_british), settled);
    EXPECT_EQ(speech->settled_state(Voice::english_british, std::chrono::milliseconds(0)), settled);
}

}  // namespace
