// How quickly a learning session judges a typed answer against every entry of a large
// dictionary, and what preparing the dictionary's answers for it costs, each timed against a
// read() of the dictionary's file measured in the same run (anchor_ms; ratio = op_ms /
// anchor_ms):
//
//   judge_prepare  the dictionary's answers prepared from its file, as a session does once;
//                  peak_MB, the peak resident memory (VmHWM) of a fresh process of this program
//                  doing it once (idle_MB: the same process doing nothing)
//   judge_answer   one judgement, the slowest of these kinds (the median of each is its own
//                  counter, in ms):
//                    right_ms   a meaning of the card typed
//                    other_ms   a meaning every hundredth entry holds, but not the card
//                    slip_ms    a meaning of the card with a letter left out
//                    wrong_ms   a text near nothing, with Polish word forms looked for
//                    long_ms    a text near nothing, for a card of 25 meanings
//                    same_ms    another entry's English word, the Polish meanings shown
//                  with the Polish word forms of hunspell-pl where it is installed (forms = 1),
//                  read before the timing begins.
//
//     build-rel/trelvik_bench --benchmark_filter='judge'
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "console/meanings.hpp"
#include "learning/answer_judge.hpp"
#include "learning/dictionary_answers.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

namespace {

using namespace bench;

// The dictionary's answers, prepared from its file as a session would.
learning::DictionaryAnswers prepare(const std::string& path) {
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return {};
    EntryWalk walk(*file);
    ParsedRecord record;
    return learning::DictionaryAnswers([&]() -> std::optional<learning::EntryTexts> {
        if (walk.next(record) != EntryRead::entry) return std::nullopt;
        return learning::EntryTexts{record.english, record.polish};
    });
}

// The card of an English word of the dictionary, asked in `direction`.
learning::CardAnswers card_of(const std::string& path, std::string_view english,
                              learning::Direction direction) {
    learning::CardAnswers card{direction, std::string(english), {}};
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return card;
    EntryWalk walk(*file);
    ParsedRecord record;
    while (walk.next(record) == EntryRead::entry) {
        if (record.english == english) card.lists.push_back(meaning_list(record.polish));
    }
    return card;
}

void JudgePrepare(benchmark::State& state) {
    const std::string& path = dictionary(state.range(0));
    std::vector<double> prepared, anchor;
    for (auto _ : state) {
        const auto begin = Clock::now();
        const learning::DictionaryAnswers answers = prepare(path);
        const double took = milliseconds(Clock::now() - begin);
        benchmark::DoNotOptimize(answers.word(unique_english));
        prepared.push_back(took);
        state.SetIterationTime(took / 1000.0);
        anchor.push_back(read_anchor(path));
    }
    state.counters["op_ms"] = median(prepared);
    state.counters["anchor_ms"] = median(anchor);
    state.counters["ratio"] = median(prepared) / median(anchor);
    state.counters["peak_MB"] = peak_memory_of("judge_prepare", state.range(0), work_folder());
    state.counters["idle_MB"] = peak_memory_of("none", state.range(0), work_folder());
}

constexpr int judgements = 20;

void JudgeAnswer(benchmark::State& state) {
    const std::string& path = dictionary(state.range(0));
    const learning::DictionaryAnswers answers = prepare(path);
    const learning::BaseForms forms = learning::installed_base_forms();
    if (forms) forms("książka"_cp852);  // read now, not in a judgement
    const learning::AnswerJudge judge(answers, false, forms);

    const auto polish = card_of(path, unique_english, learning::Direction::polish);
    const auto english = card_of(path, unique_english, learning::Direction::english);
    const std::string meaning =
        polish.lists.empty() ? std::string("x") : meanings_of(polish.lists[0])[0];
    // A card of the real vocabulary with 25 meanings.
    const learning::CardAnswers set{
        learning::Direction::polish,
        "Set",
        {meaning_list("Stawiać Nadawać Sprawiać Wpuszczać Zachodzić Nakrywać Nastawiać Ustalać "
                      "Ustanawiać Zadawać Zastygać Pisać Mieć miejsce Zbiór Zestaw Komplet Set "
                      "Odbiornik Ustalony Stały Obowiązkowy Zdecydowany Gotowy Umiejscowiony "
                      "Osadzony"_cp852)}};
    const struct {
        const char* counter;
        const learning::CardAnswers& card;
        std::string typed;
    } kinds[] = {
        {"right_ms", polish, meaning},
        {"other_ms", polish, many_polish},
        {"slip_ms", polish, meaning.substr(0, meaning.size() - 1)},
        {"wrong_ms", polish, "zażalenie"_cp852},
        {"long_ms", set, "ustawilismy"},
        {"same_ms", english, few_english},
    };
    std::map<std::string, std::vector<double>> samples;
    for (auto _ : state) {
        double slowest = 0;
        for (const auto& kind : kinds) {
            std::vector<double> times;
            for (int i = 0; i < judgements; ++i) {
                const auto begin = Clock::now();
                benchmark::DoNotOptimize(judge.judge(kind.card, kind.typed));
                times.push_back(milliseconds(Clock::now() - begin));
            }
            samples[kind.counter].push_back(median(times));
            slowest = std::max(slowest, median(times));
        }
        samples["op_ms"].push_back(slowest);
        state.SetIterationTime(slowest / 1000.0);
    }
    for (const auto& [counter, times] : samples) state.counters[counter] = median(times);
    state.counters["forms"] = forms ? 1 : 0;
}

constexpr long sizes[] = {10'000, 100'000, 1'000'000};

const bool registered = [] {
    const struct {
        const char* name;
        void (*function)(benchmark::State&);
        int iterations;
    } benchmarks[] = {
        {"judge_prepare", JudgePrepare, 3},
        {"judge_answer", JudgeAnswer, 5},
    };
    for (const auto& each : benchmarks) {
        auto* registered_benchmark = benchmark::RegisterBenchmark(each.name, each.function);
        registered_benchmark->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(each.iterations);
        for (const long size : sizes) registered_benchmark->Arg(size);
    }
    add_once_operation("judge_prepare", [](long entries) { prepare(dictionary(entries)); });
    return true;
}();

}  // namespace
