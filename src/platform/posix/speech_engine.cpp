// The synthesiser on POSIX systems: eSpeak NG through its library, where the program was built
// with it (TRELVIK_HAVE_ESPEAK); without it every voice is not_built_in.
#include "platform/speech_engine.hpp"

#include "platform/cp852.hpp"

#if defined(TRELVIK_HAVE_ESPEAK)

#include <espeak-ng/espeak_ng.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/posix/sound_server.hpp"

namespace platform {
namespace {

// eSpeak NG keeps its state in the process, so this is the program's one view of it: loaded
// once and kept (it does not load again after espeak_ng_Terminate), its output chosen by
// what it is asked for. Playing starts the library's own thread, which a second start would
// break; so a program that has played, then made samples, cannot play again (busy).
struct Library {
    enum class Output { none, samples, playing };

    Library();

    std::mutex mutex;  // held for every call into the library
    bool loaded = false;
    std::array<bool, 3> voice_found{};
    Output output = Output::none;
    bool player_started = false;
};

bool choose_voice(Voice voice) {
    // eSpeak NG names its languages by the voices' own codes.
    const std::string language(voice_code(voice));
    espeak_VOICE wanted{};
    wanted.languages = language.c_str();
    return espeak_ng_SetVoiceByProperties(&wanted) == ENS_OK;
}

// Where samples go while they are made: the synthesis passes its own vector along.
int collect_samples(short* samples, int count, espeak_EVENT* events) {
    if (samples != nullptr && count > 0 && events != nullptr && events->user_data != nullptr) {
        auto& collected = *static_cast<std::vector<std::int16_t>*>(events->user_data);
        collected.insert(collected.end(), samples, samples + count);
    }
    return 0;
}

// Loading sets LC_CTYPE to C.UTF-8, which eSpeak NG reads text by; nothing else in the
// program looks at the locale.
Library::Library() {
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    loaded = espeak_ng_Initialize(&context) == ENS_OK;
    espeak_ng_ClearErrorContext(&context);
    if (!loaded) return;
    espeak_SetSynthCallback(collect_samples);
    // Voices are looked for now, while choosing one still answers whether it exists (once
    // playing, a choice goes into the library's queue unanswered).
    for (const Voice voice : {Voice::english_british, Voice::english_american, Voice::polish}) {
        voice_found[static_cast<std::size_t>(voice)] = choose_voice(voice);
    }
}

// Loaded by the first caller, whose thread waits for it.
Library& library() {
    static Library shared;
    return shared;
}

class EspeakEngine final : public SpeechEngine {
  public:
    EspeakEngine() : library_(library()), sound_(sound_server_answers()) {}

    SpeechState state(Voice voice) override {
        std::lock_guard lock(library_.mutex);
        return play_problem(voice).value_or(SpeechState::ready);
    }

    SpeechState play(const std::string& text, Voice voice) override {
        std::lock_guard lock(library_.mutex);
        if (const auto problem = play_problem(voice)) return *problem;
        if (library_.output != Library::Output::playing) {
            if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SPEAK_AUDIO, 0, nullptr) != ENS_OK) {
                return SpeechState::no_sound_device;
            }
            library_.output = Library::Output::playing;
            library_.player_started = true;
        }
        espeak_ng_Cancel();
        choose_voice(voice);
        if (espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8, nullptr, nullptr) != ENS_OK) {
            return SpeechState::no_synthesiser;
        }
        return SpeechState::ready;
    }

    void cut() override {
        std::lock_guard lock(library_.mutex);
        if (library_.output == Library::Output::playing) espeak_ng_Cancel();
    }

    void wait_played(std::chrono::milliseconds limit) override {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(library_.mutex);
                if (library_.output != Library::Output::playing || espeak_IsPlaying() == 0) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::variant<SpeechSamples, SpeechState> samples(const std::string& text,
                                                     Voice voice) override {
        std::lock_guard lock(library_.mutex);
        if (const auto problem = voice_problem(voice)) return *problem;
        if (library_.output == Library::Output::playing) espeak_ng_Cancel();
        if (library_.output != Library::Output::samples) {
            if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK) {
                return SpeechState::no_synthesiser;
            }
            library_.output = Library::Output::samples;
        }
        if (!choose_voice(voice)) return SpeechState::no_voice;
        SpeechSamples made{espeak_ng_GetSampleRate(), {}};
        if (espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8, nullptr, &made.samples) != ENS_OK) {
            return SpeechState::no_synthesiser;
        }
        return made;
    }

  private:
    std::optional<SpeechState> voice_problem(Voice voice) const {
        if (!library_.loaded) return SpeechState::no_synthesiser;
        if (!library_.voice_found[static_cast<std::size_t>(voice)]) return SpeechState::no_voice;
        return std::nullopt;
    }

    std::optional<SpeechState> play_problem(Voice voice) const {
        if (const auto problem = voice_problem(voice)) return problem;
        if (!sound_) return SpeechState::no_sound_device;
        if (library_.output == Library::Output::samples && library_.player_started) {
            return SpeechState::busy;
        }
        return std::nullopt;
    }

    Library& library_;
    const bool sound_;  // a sound server answered when the engine was loaded
};

}  // namespace

std::unique_ptr<SpeechEngine> load_speech_engine() {
    return std::make_unique<EspeakEngine>();
}

const SpeechRemedies speech_remedies{
    .no_synthesiser = "eSpeak NG nie znalazł swoich danych, są w pakiecie espeak-ng-data"_cp852,
    .no_voice = "głosy eSpeak NG są w pakiecie espeak-ng-data"_cp852,
    .no_sound_device = "nie działa serwer dźwięku PulseAudio ani PipeWire"_cp852,
};

}  // namespace platform

#else

namespace platform {
namespace {

class MissingEngine final : public SpeechEngine {
  public:
    SpeechState state(Voice) override { return SpeechState::not_built_in; }
    SpeechState play(const std::string&, Voice) override { return SpeechState::not_built_in; }
    void cut() override {}
    void wait_played(std::chrono::milliseconds) override {}
    std::variant<SpeechSamples, SpeechState> samples(const std::string&, Voice) override {
        return SpeechState::not_built_in;
    }
};

}  // namespace

std::unique_ptr<SpeechEngine> load_speech_engine() {
    return std::make_unique<MissingEngine>();
}

const SpeechRemedies speech_remedies{
    .not_built_in =
        "potrzebny jest eSpeak NG (pakiet libespeak-ng-dev przy budowaniu, "
        "libespeak-ng1 i espeak-ng-data do mówienia)"_cp852,
};

}  // namespace platform

#endif
