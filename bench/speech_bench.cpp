// What speech costs the screen that asks for it. A card must be drawn, and its keys read,
// while its word is said: the synthesiser is loaded and driven on a thread of its own, so
// a caller pays only for handing its wish over.
//
//   SpeechStart       open_speech() returning (open_ms), and the synthesiser loaded on its
//                     thread until its voices are known (loaded_ms); cold_loaded_ms is the
//                     first load in this process, with the library itself read (eSpeak NG is
//                     read once per process)
//   SpeechSpeak       speak() returning with the synthesiser loaded (op_ms, the median;
//                     max_ms), against handing a string to another thread under a lock
//                     (anchor_ms, ratio) and against a later card's budget of 1 ms
//                     (budget_ratio)
//   SpeechSynthesise  the samples of "through", as `say --wav` waits for them (op_ms)
//   SpeechFirstCard   a session's first card with sound on, over a synthesiser opened just
//                     before: open_speech() (open_ms), the voice's notes() waiting until the
//                     synthesiser says whether it speaks (notes_ms, at most
//                     SessionVoice::usual_loading_wait) and question_shown() (shown_ms); the same
//                     calls with sound off (off_ms), and all of it against the first card's
//                     budget of 1 ms (budget_ratio of open, notes and question together);
//                     cold_notes_ms is notes() when this is the process's first synthesiser
//                     (run alone: --benchmark_filter=SpeechFirstCard), as at a session's start
//   SpeechAtCard      a card's calls of the voice with sound on and the synthesiser loaded
//                     (question_shown, verdict_shown, card_left: op_ms, the median; max_ms),
//                     against speak() alone (speak_ratio) and a card's budget (budget_ratio)
//
// Where there is no sound server (as on a build machine) speak() is turned down on the
// speech thread; the caller's share is the same either way.
//
//     build-rel/trelvik_bench --benchmark_filter=Speech
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.hpp"
#include "learning/session_voice.hpp"
#include "platform/cp852.hpp"
#include "platform/speech.hpp"

namespace {

using namespace bench;
using platform::SpeechState;
using platform::Voice;

constexpr double card_budget_ms = 1.0;

void wait_until_loaded(platform::Speech& speech) {
    while (speech.state(Voice::english_british) == SpeechState::starting) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void SpeechStart(benchmark::State& state) {
    static bool first_in_process = true;
    std::vector<double> opening;
    std::vector<double> loading;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto speech = platform::open_speech();
        const auto opened = Clock::now();
        wait_until_loaded(*speech);
        const auto loaded = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(opened - start).count());
        if (first_in_process) {
            state.counters["cold_loaded_ms"] = milliseconds(loaded - start);
            first_in_process = false;
        }
        opening.push_back(milliseconds(opened - start));
        loading.push_back(milliseconds(loaded - start));
    }
    state.counters["open_ms"] = median(opening);
    state.counters["loaded_ms"] = median(loading);
}
BENCHMARK(SpeechStart)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// The bare work of a wish handed over: a string put in place under a lock and a waiting
// thread told, as speak() does.
double hand_over_anchor_ms(int rounds) {
    std::mutex mutex;
    std::condition_variable wake;
    std::string wish;
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        {
            std::lock_guard lock(mutex);
            wish = "through";
        }
        wake.notify_all();
        times.push_back(milliseconds(Clock::now() - start));
    }
    benchmark::DoNotOptimize(wish);
    return median(times);
}

void SpeechSpeak(benchmark::State& state) {
    const auto speech = platform::open_speech();
    wait_until_loaded(*speech);
    const char* const words[] = {"through", "though", "thought", "tough"};
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        speech->speak(words[next++ % 4], Voice::english_british);
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        times.push_back(milliseconds(took));
    }
    speech->stop();
    const double op_ms = median(times);
    const double anchor_ms = hand_over_anchor_ms(1000);
    state.counters["op_ms"] = op_ms;
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["anchor_ms"] = anchor_ms;
    state.counters["ratio"] = op_ms / anchor_ms;
    state.counters["budget_ratio"] = op_ms / card_budget_ms;
    state.counters["sound"] = speech->state(Voice::english_british) == SpeechState::ready;
}
BENCHMARK(SpeechSpeak)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

void SpeechSynthesise(benchmark::State& state) {
    const auto speech = platform::open_speech();
    wait_until_loaded(*speech);
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto made = speech->synthesise("through", Voice::english_british);
        times.push_back(milliseconds(Clock::now() - start));
        benchmark::DoNotOptimize(made);
    }
    state.counters["op_ms"] = median(times);
}
BENCHMARK(SpeechSynthesise)->Iterations(20)->Unit(benchmark::kMillisecond);

const learning::ShownCard card_shown{"through", {"przez"_cp852}, learning::Direction::polish};
const learning::ShownCard card_asked{"though", {"chociaż"_cp852}, learning::Direction::english};

void SpeechFirstCard(benchmark::State& state) {
    static bool first_in_process = true;
    std::vector<double> opening;
    std::vector<double> noting;
    std::vector<double> showing;
    std::vector<double> silent;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto speech = platform::open_speech();
        const auto opened = Clock::now();
        learning::SessionVoice voice(*speech, platform::SoundSetting{});
        benchmark::DoNotOptimize(voice.notes());
        const auto noted = Clock::now();
        voice.question_shown(card_shown);
        const auto shown = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
        opening.push_back(milliseconds(opened - start));
        noting.push_back(milliseconds(noted - opened));
        showing.push_back(milliseconds(shown - noted));
        if (first_in_process) {
            state.counters["cold_notes_ms"] = milliseconds(noted - opened);
            first_in_process = false;
        }

        const auto quiet_start = Clock::now();
        learning::SessionVoice quiet(*speech, {false, Voice::english_british});
        benchmark::DoNotOptimize(quiet.notes());
        quiet.question_shown(card_shown);
        silent.push_back(milliseconds(Clock::now() - quiet_start));
        voice.session_ended();
    }
    state.counters["open_ms"] = median(opening);
    state.counters["notes_ms"] = median(noting);
    state.counters["shown_ms"] = median(showing);
    state.counters["off_ms"] = median(silent);
    state.counters["budget_ratio"] =
        (median(opening) + median(noting) + median(showing)) / card_budget_ms;
}
BENCHMARK(SpeechFirstCard)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

void SpeechAtCard(benchmark::State& state) {
    const auto speech = platform::open_speech();
    wait_until_loaded(*speech);
    learning::SessionVoice voice(*speech, platform::SoundSetting{});
    std::vector<double> times;
    std::size_t next = 0;
    for (auto _ : state) {
        const learning::ShownCard& card = next++ % 2 == 0 ? card_shown : card_asked;
        const auto start = Clock::now();
        voice.question_shown(card);
        voice.verdict_shown(card);
        voice.card_left();
        const auto took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        times.push_back(milliseconds(took));
    }
    voice.session_ended();
    std::vector<double> speaking;
    for (int i = 0; i < 200; ++i) {
        const auto start = Clock::now();
        speech->speak("through", Voice::english_british);
        speaking.push_back(milliseconds(Clock::now() - start));
    }
    speech->stop();
    const double op_ms = median(times);
    state.counters["op_ms"] = op_ms;
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    state.counters["speak_ratio"] = op_ms / median(speaking);
    state.counters["budget_ratio"] = op_ms / card_budget_ms;
}
BENCHMARK(SpeechAtCard)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
