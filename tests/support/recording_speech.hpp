// A synthesiser for tests: it says nothing and writes down what it was asked, in order, so a
// test sees what would have been said and when, and what was cut off.
//
//     test::RecordingSpeech speech;
//     speech.states[platform::Voice::polish] = platform::SpeechState::no_voice;
//     ... the code under test with `speech` ...
//     EXPECT_EQ(speech.said(), (std::vector<std::string>{"en-gb through", "stop"}));
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/cp852.hpp"
#include "platform/speech.hpp"

namespace test {

class RecordingSpeech final : public platform::Speech {
  public:
    // What each voice answers; ready unless set.
    std::map<platform::Voice, platform::SpeechState> states;
    // What synthesise() gives for a voice that is ready.
    platform::SpeechSamples samples{22050, {0, 1000, -1000, 0}};

    // Everything asked, in order: "<voice> <text in UTF-8>" for speak(), "stop", "finish",
    // "synthesise <voice> <text>".
    const std::vector<std::string>& said() const { return said_; }

    platform::SpeechState state(platform::Voice voice) override {
        const auto set = states.find(voice);
        return set == states.end() ? platform::SpeechState::ready : set->second;
    }

    void speak(std::string_view text, platform::Voice voice) override {
        said_.push_back(name(voice) + " " + platform::utf8_from_cp852(text));
        outcome_ = state(voice);
    }

    void stop() override { said_.emplace_back("stop"); }

    platform::SpeechState finish() override {
        said_.emplace_back("finish");
        return outcome_;
    }

    std::variant<platform::SpeechSamples, platform::SpeechState> synthesise(
        std::string_view text, platform::Voice voice) override {
        said_.push_back("synthesise " + name(voice) + " " + platform::utf8_from_cp852(text));
        if (state(voice) != platform::SpeechState::ready &&
            state(voice) != platform::SpeechState::no_sound_device) {
            return state(voice);
        }
        return samples;
    }

    static std::string name(platform::Voice voice) {
        return std::string(platform::voice_code(voice));
    }

  private:
    std::vector<std::string> said_;
    platform::SpeechState outcome_ = platform::SpeechState::ready;
};

}  // namespace test
