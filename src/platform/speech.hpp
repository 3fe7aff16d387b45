// Speech: a text spoken aloud by the system's own synthesiser, in English or in Polish, or
// turned into 16-bit samples for a sound file.
//
// Linux speaks through eSpeak NG (found when the program is built; without it every voice
// is not_built_in) and plays through the sound server (PulseAudio, or PipeWire's PulseAudio
// service); Windows speaks through SAPI 5 and the system's own voices. Speaking never holds
// up the caller: the synthesiser is loaded and driven on a thread of its own, so a screen
// can ask for a word to be said and go on reading keys at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

// The voices the program speaks with.
enum class Voice {
    english_british,   // en-gb
    english_american,  // en-us
    polish,            // pl
};

// The voice's code, as the command line and the kept setting name it: "en-gb", "en-us", "pl".
std::string_view voice_code(Voice voice);
// The voice `code` names; nothing for any other text.
std::optional<Voice> voice_with_code(std::string_view code);

// Whether a voice can be heard, or why it is silent.
enum class SpeechState {
    starting,         // the synthesiser is still being loaded: not known yet
    ready,            // it speaks
    not_built_in,     // the program was built without a synthesiser
    no_synthesiser,   // the system has no working synthesiser (on Linux: no voice data)
    no_voice,         // the synthesiser has no voice for the language
    no_sound_device,  // nothing to play on: no sound server or sound device (samples can
                      // still be made)
    busy,             // the synthesiser is held by another use in this program (eSpeak NG
                      // cannot go back to playing once it has made samples after playing)
};

// Speech as 16-bit signed samples of one channel.
struct SpeechSamples {
    int rate = 0;  // samples a second
    std::vector<std::int16_t> samples;
};

// A synthesiser as the program uses it. open_speech() gives the system's own; tests put a
// recording one in its place.
class Speech {
  public:
    virtual ~Speech() = default;

    // Whether `voice` can be heard now; starting while the synthesiser is being loaded. Never
    // waits.
    virtual SpeechState state(Voice voice) = 0;

    // Whether `voice` can be heard, waiting up to `limit` while the synthesiser is being
    // loaded; starting when it still is. Returns as soon as it is known.
    virtual SpeechState settled_state(Voice voice, std::chrono::milliseconds /*limit*/) {
        return state(voice);
    }

    // Starts saying `text` (code page 852) with `voice` and returns at once; whatever was
    // being said is cut off. A voice that cannot be heard says nothing.
    virtual void speak(std::string_view text, Voice voice) = 0;

    // Cuts off whatever is being said, and what was asked but not begun; returns at once.
    virtual void stop() = 0;

    // Waits until what was asked has been said: ready when it was, or why it was not (for a
    // command, whose work ends when its words have been said).
    virtual SpeechState finish() = 0;

    // `text` (code page 852) said with `voice` as samples, made without any sound device,
    // or why it cannot be. Waits for them.
    virtual std::variant<SpeechSamples, SpeechState> synthesise(std::string_view text,
                                                                Voice voice) = 0;
};

// The system's synthesiser. Returns at once; it is loaded on its thread meanwhile. Closing it
// cuts off what it says and waits for its thread to end the step it is in: tens of
// milliseconds, up to half a second while a sound server named by a network address is
// looked for.
std::unique_ptr<Speech> open_speech();

// Why `voice` is silent in `state`, in Polish (code page 852), with what would give it a
// voice where the system has a remedy (a package, a setting); empty for ready.
std::string speech_problem(SpeechState state, Voice voice);

// Code page 852 text as the synthesisers take it: UTF-8, with every control byte a space.
std::string speakable_text(std::string_view cp852);

}  // namespace platform
