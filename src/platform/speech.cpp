// The system's synthesiser behind a thread of its own (platform/speech.hpp). Callers leave
// what they want said and go on; the thread loads the synthesiser and drives it, so that its
// slow steps (loading, cutting off a voice, finding a sound server) never reach a caller.
// Only finish() and synthesise() wait, as they exist to.
#include "platform/speech.hpp"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/cp852.hpp"
#include "platform/speech_engine.hpp"

namespace platform {
namespace {

using namespace std::chrono_literals;

constexpr std::array voices = {Voice::english_british, Voice::english_american, Voice::polish};

std::size_t index_of(Voice voice) {
    return static_cast<std::size_t>(voice);
}

// How long finish() lets a text of `length` bytes play: longer than any voice takes to say
// it, and an end for a sound server that takes the sound and never plays it.
std::chrono::milliseconds playing_limit(std::size_t length) {
    return 5s + length * 200ms;
}

class SystemSpeech final : public Speech {
  public:
    SystemSpeech() : thread_([this] { run(); }) {}

    ~SystemSpeech() override {
        {
            std::lock_guard lock(mutex_);
            quitting_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    SystemSpeech(const SystemSpeech&) = delete;
    SystemSpeech& operator=(const SystemSpeech&) = delete;

    SpeechState state(Voice voice) override {
        std::lock_guard lock(mutex_);
        return states_[index_of(voice)];
    }

    SpeechState settled_state(Voice voice, std::chrono::milliseconds limit) override {
        std::unique_lock lock(mutex_);
        settled_.wait_for(lock, limit,
                          [&] { return states_[index_of(voice)] != SpeechState::starting; });
        return states_[index_of(voice)];
    }

    void speak(std::string_view text, Voice voice) override {
        Utterance utterance{speakable_text(text), voice};
        {
            std::lock_guard lock(mutex_);
            waiting_ = std::move(utterance);
        }
        wake_.notify_all();
    }

    void stop() override {
        {
            std::lock_guard lock(mutex_);
            waiting_.reset();
            cut_ = true;
        }
        wake_.notify_all();
    }

    SpeechState finish() override {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = ++finishes_asked_;
        wake_.notify_all();
        settled_.wait(lock, [&] { return finishes_done_ >= ticket; });
        return outcome_;
    }

    std::variant<SpeechSamples, SpeechState> synthesise(std::string_view text,
                                                        Voice voice) override {
        Job job{speakable_text(text), voice, SpeechState::starting, false};
        std::unique_lock lock(mutex_);
        settled_.wait(lock, [&] { return job_ == nullptr; });
        job_ = &job;
        wake_.notify_all();
        settled_.wait(lock, [&] { return job.done; });
        return std::move(job.result);
    }

  private:
    struct Utterance {
        std::string text;  // UTF-8
        Voice voice;
    };

    // A synthesis asked for by a caller who waits for it.
    struct Job {
        std::string text;  // UTF-8
        Voice voice;
        std::variant<SpeechSamples, SpeechState> result;
        bool done;
    };

    bool has_work() const {
        return quitting_ || cut_ || waiting_ || job_ != nullptr || finishes_done_ < finishes_asked_;
    }

    // The speech thread: loads the engine, then does what callers ask, one thing at a time,
    // with the lock let go while the engine works.
    void run() {
        const std::unique_ptr<SpeechEngine> engine = load_speech_engine();
        std::unique_lock lock(mutex_);
        const auto take_states = [&] {
            lock.unlock();
            std::array<SpeechState, voices.size()> found{};
            for (const Voice voice : voices) found[index_of(voice)] = engine->state(voice);
            lock.lock();
            states_ = found;
            settled_.notify_all();
        };
        take_states();
        std::size_t last_length = 0;
        for (;;) {
            wake_.wait(lock, [&] { return has_work(); });
            if (quitting_) break;
            if (job_ != nullptr) {
                Job& job = *job_;
                lock.unlock();
                auto result = engine->samples(job.text, job.voice);
                lock.lock();
                job.result = std::move(result);
                job.done = true;
                job_ = nullptr;
                take_states();
                settled_.notify_all();
            } else if (cut_) {
                cut_ = false;
                lock.unlock();
                engine->cut();
                lock.lock();
            } else if (waiting_) {
                const Utterance utterance = std::move(*waiting_);
                waiting_.reset();
                lock.unlock();
                SpeechState outcome = engine->state(utterance.voice);
                if (outcome == SpeechState::ready) {
                    outcome = engine->play(utterance.text, utterance.voice);
                }
                lock.lock();
                outcome_ = outcome;
                last_length = utterance.text.size();
                take_states();
            } else {
                const std::uint64_t ticket = finishes_asked_;
                lock.unlock();
                engine->wait_played(playing_limit(last_length));
                lock.lock();
                finishes_done_ = ticket;
                settled_.notify_all();
            }
        }
        lock.unlock();
        engine->cut();
    }

    std::mutex mutex_;
    std::condition_variable wake_;     // the thread waits here for work
    std::condition_variable settled_;  // callers wait here for the thread
    std::array<SpeechState, voices.size()> states_{SpeechState::starting, SpeechState::starting,
                                                   SpeechState::starting};
    std::optional<Utterance> waiting_;  // asked, not begun; a newer one takes its place
    bool cut_ = false;
    Job* job_ = nullptr;
    SpeechState outcome_ = SpeechState::ready;  // of the last utterance begun
    std::uint64_t finishes_asked_ = 0;
    std::uint64_t finishes_done_ = 0;
    bool quitting_ = false;
    std::thread thread_;  // last: it starts once everything above is there
};

// The voice's name after "głosu".
std::string_view voice_name(Voice voice) {
    switch (voice) {
        case Voice::english_british:
            return "angielskiego brytyjskiego (en-gb)"_cp852;
        case Voice::english_american:
            return "angielskiego amerykańskiego (en-us)"_cp852;
        case Voice::polish:
            break;
    }
    return "polskiego (pl)"_cp852;
}

}  // namespace

std::unique_ptr<Speech> open_speech() {
    return std::make_unique<SystemSpeech>();
}

std::string_view voice_code(Voice voice) {
    switch (voice) {
        case Voice::english_british:
            return "en-gb";
        case Voice::english_american:
            return "en-us";
        case Voice::polish:
            break;
    }
    return "pl";
}

std::optional<Voice> voice_with_code(std::string_view code) {
    for (const Voice voice : voices) {
        if (voice_code(voice) == code) return voice;
    }
    return std::nullopt;
}

std::string speech_problem(SpeechState state, Voice voice) {
    const struct {
        SpeechState state;
        const char* problem;
        const char* remedy;
    } reasons[] = {
        {SpeechState::starting, "syntezator mowy jeszcze się uruchamia"_cp852, ""},
        {SpeechState::not_built_in, "ten program zbudowano bez syntezatora mowy"_cp852,
         speech_remedies.not_built_in},
        {SpeechState::no_synthesiser, "syntezator mowy nie działa"_cp852,
         speech_remedies.no_synthesiser},
        {SpeechState::no_voice, "syntezator mowy nie ma głosu "_cp852, speech_remedies.no_voice},
        {SpeechState::no_sound_device, "nie ma na czym odtworzyć mowy"_cp852,
         speech_remedies.no_sound_device},
        {SpeechState::busy, "syntezator mowy jest zajęty innym zadaniem programu"_cp852, ""},
    };
    for (const auto& reason : reasons) {
        if (reason.state != state) continue;
        std::string problem = reason.problem;
        if (state == SpeechState::no_voice) problem += voice_name(voice);
        if (*reason.remedy != '\0') problem.append(": ").append(reason.remedy);
        return problem;
    }
    return {};  // ready
}

std::string speakable_text(std::string_view cp852) {
    std::string utf8;
    utf8.reserve(cp852.size());
    for (const char byte : cp852) {
        const auto code = static_cast<unsigned char>(byte);
        if (code < 32 || code == 127) {
            utf8 += ' ';
        } else {
            append_utf8(utf8, cp852_glyphs[code]);
        }
    }
    return utf8;
}

}  // namespace platform
