// The synthesiser's steps that each system takes its own way (platform/posix/speech_engine.cpp:
// eSpeak NG; platform/windows/speech_engine.cpp: SAPI 5). The thread that drives them, so
// that no caller waits for them, and what a caller sees, are written once, in
// platform/speech.cpp.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "platform/speech.hpp"

namespace platform {

// A loaded synthesiser. Every call is made on the thread that loaded it, which cuts off what
// plays before it lets the engine go.
class SpeechEngine {
  public:
    virtual ~SpeechEngine() = default;

    // Whether `voice` can be played: what loading found, the sound device included.
    virtual SpeechState state(Voice voice) = 0;

    // Starts playing `text` (UTF-8) with `voice`, cutting off what plays: ready once it
    // plays, or why it cannot.
    virtual SpeechState play(const std::string& text, Voice voice) = 0;

    // Cuts off what plays.
    virtual void cut() = 0;

    // Waits until what plays has been played, but no longer than `limit`.
    virtual void wait_played(std::chrono::milliseconds limit) = 0;

    // `text` (UTF-8) said with `voice` as samples, or why it cannot be.
    virtual std::variant<SpeechSamples, SpeechState> samples(const std::string& text,
                                                             Voice voice) = 0;
};

// Loads the system's synthesiser: its library, its voices, and whether there is anything to
// play on. Slow (tens of milliseconds, more while a sound server is looked for).
std::unique_ptr<SpeechEngine> load_speech_engine();

// What on this system would give a silent voice its voice (a package, a setting, a server),
// in Polish (code page 852), for each reason it can be silent; empty where the system has
// nothing to suggest.
struct SpeechRemedies {
    const char* not_built_in = "";
    const char* no_synthesiser = "";
    const char* no_voice = "";
    const char* no_sound_device = "";
};
extern const SpeechRemedies speech_remedies;

}  // namespace platform
