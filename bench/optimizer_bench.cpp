// Fitting FSRS-6's weights to a long log, on the first N answers of the synthetic learner
// "large" of the tests (tests/learning/fsrs_fit_large.tsv: 100,000 answers to 11,500 cards
// over a year, made by tools/fsrs-reference/fit.mjs):
//
//   optimize_fit       the fit alone: the answers made into the optimiser's set, and the fit,
//                      from answers in memory; what the reference optimiser is timed doing
//                      on the same 100,000 answers (fit.mjs, fsrs_fit_timing.tsv)
//   optimize_command   the whole of `optimize` in the work folder: the log on disk read,
//                      the fit, Nauka/fsrs.txt written, every card replayed and the year at
//                      each retention followed; its report written to /dev/null
//
// Counters: op_ms, the median over the iterations; scored, the reviews scored; log_loss, the
// fitted weights' on them; for the command, peak_MB, the peak resident memory (VmHWM) of a
// fresh process of this program running it once (idle_MB: the same process doing nothing).
// Budget: the command within 10 s and 64 MB at 100,000 answers, the fit within twice the
// reference's time.
//
//     build-rel/trelvik_bench --benchmark_filter='optimize'
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "learning/fit_fixtures.hpp"
#include "learning/optimize_command.hpp"
#include "learning/optimizer.hpp"
#include "storage/record.hpp"

namespace {

using namespace bench;
namespace fs = std::filesystem;

std::int64_t on_utc(std::int64_t) {
    return 0;
}

// The first `answers` answers of the learner "large", read once.
const learning::History& history(long answers) {
    static std::map<long, learning::History> read;
    auto found = read.find(answers);
    if (found != read.end()) return found->second;
    learning::History whole = test::fit_history("large");
    whole.answers.resize(std::min<std::size_t>(whole.answers.size(), answers));
    return read.emplace(answers, std::move(whole)).first->second;
}

// The work folder holding that history as this device's log, and dictionary A with every
// word of it.
void prepare_folder(long answers) {
    const learning::History& h = history(answers);
    const std::string folder = work_folder();
    fs::current_path(folder);
    fs::create_directory("Nauka");
    fs::remove("Nauka/fsrs.txt");
    std::string log(learning::log_first_line);
    for (const learning::Replayed& answer : h.answers) {
        log += std::to_string(answer.time_ms) + "\tA\ten\t" + h.words[answer.card] + "\t" +
               std::to_string(static_cast<int>(answer.rating)) + "\t0\n";
    }
    write_whole(folder + "/Nauka/laptop.log", log);
    std::vector<EntryTexts> entries;
    for (const std::string& word : h.words) entries.push_back({"slowo", word});
    write_whole(folder + "/Baza.dat", dictionary_bytes(entries));
}

// The whole command, as of an hour after the last answer; in ms.
double run_command(long answers) {
    const std::int64_t now = history(answers).answers.back().time_ms + 3'600'000;
    std::ofstream out("/dev/null");
    std::ostringstream err;
    const auto begin = Clock::now();
    learning::optimize({}, now, on_utc, out, err);
    out.flush();
    return milliseconds(Clock::now() - begin);
}

void OptimizeFit(benchmark::State& state) {
    const learning::History& h = history(state.range(0));
    std::vector<double> took;
    learning::Fit fit;
    for (auto _ : state) {
        const auto begin = Clock::now();
        fit = learning::fit_weights(learning::training_set(std::span(&h, 1), on_utc));
        took.push_back(milliseconds(Clock::now() - begin));
        state.SetIterationTime(took.back() / 1000.0);
    }
    state.counters["op_ms"] = median(took);
    state.counters["scored"] = static_cast<double>(fit.scored);
    state.counters["log_loss"] = fit.fitted.log_loss;
}

void OptimizeCommand(benchmark::State& state) {
    prepare_folder(state.range(0));
    std::vector<double> took;
    for (auto _ : state) {
        took.push_back(run_command(state.range(0)));
        state.SetIterationTime(took.back() / 1000.0);
    }
    state.counters["op_ms"] = median(took);
    state.counters["peak_MB"] = peak_memory_of("optimize_command", state.range(0), work_folder());
    state.counters["idle_MB"] = peak_memory_of("none", state.range(0), work_folder());
}

const bool registered = [] {
    struct Benchmark {
        const char* name;
        void (*function)(benchmark::State&);
    };
    for (const Benchmark& each :
         {Benchmark{"optimize_fit", OptimizeFit}, Benchmark{"optimize_command", OptimizeCommand}}) {
        benchmark::RegisterBenchmark(each.name, each.function)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Arg(10'000)
            ->Arg(100'000);
    }
    add_once_operation("optimize_command", [](long answers) { run_command(answers); });
    return true;
}();

}  // namespace
