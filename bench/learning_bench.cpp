// How learning copes with a heavy learner's review log over the real vocabulary: the first
// card of a `learn` session, each later card, the whole of `cards` and of `stats`, and the
// saving of one answer, each timed against its anchor measured in the same run. The budgets:
// the first card, `cards` and `stats` within 150 ms at 100,000 answers and 1.5 s at 1,000,000
// (linear in the answers: us_per_answer stays level), peak memory within 64 MB at 1,000,000,
// each later card under 1 ms, and saving an answer within 1.2 times an fsync'd append.
//
//   learn_first_card   from the start of the session (dictionary "A", named as on the command
//                      line) to the first question on the screen
//   learn_spoken_first_card
//                      the same with the session's voice listening (the system's synthesiser
//                      opened as `learn` opens it), against the silent session in the same
//                      run (anchor_ms): the first screen, the question or the voice's note
//                      where the voice is silent
//   learn_later_card   from the key after a verdict to the next question on the screen
//   cards              the whole of `cards` (every dictionary), its lines written to /dev/null
//     against          a read() of the dictionary and the logs (anchor_ms), and `cat` of
//                      them as a process (cat_ms)
//   stats              the whole of `stats` (every dictionary), as of the session's clock, its
//                      report written to /dev/null, against `cat` of the logs alone
//                      (logs_cat_ms, logs_cat_ratio)
//   save_answer        learning::save_answer, against an append of the same line to the same
//                      log in this process: open O_APPEND, write, fsync, close (anchor_ms)
//
// Counters: op_ms and anchor_ms, ratio = op_ms / anchor_ms; us_per_answer = op_ms per answer
// of the logs; cat_ms and cat_ratio; for the first card and `cards`, process_ms, the built
// program run whole (`trelvik learn A` with its input at an end once the first question shows,
// `trelvik cards`); max_ms, the slowest later card; peak_MB, the peak resident memory (VmHWM)
// of a fresh process of this program doing the operation once (idle_MB: the same process
// doing nothing). Times are medians over the iterations: an fsync is noisy on a shared
// machine. The session's clock stands still at 10:00 UTC the day after the last answer of the
// log; its time zone is Europe/Warsaw, with summer time in the years of the log.
//
// The data, generated once per size into the temporary folder. The dictionary is the real
// vocabulary: Debian's dict-freedict-eng-pol imported as `import` does (16,051 entries;
// real_vocabulary = 1), or where it is not installed a generated dictionary of as many entries
// (real_vocabulary = 0). The argument is the number of answers, over a tenth as many cards
// (both directions of half as many of the vocabulary's distinct words), at most every word's
// two cards. The answers of each card follow its learning steps, then widening gaps of days,
// with mixed ratings; they are shared by two devices, "laptop" (this one) and "phone", each
// in its own log in time order.
//
//     build-rel/trelvik_bench --benchmark_filter='learn|cards|stats|save_answer'
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "learning/cards.hpp"
#include "learning/cards_command.hpp"
#include "learning/learn.hpp"
#include "learning/log_files.hpp"
#include "learning/review_log.hpp"
#include "learning/session_voice.hpp"
#include "learning/stats_command.hpp"
#include "platform/clock.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/speech.hpp"
#include "shell/companion_commands.hpp"
#include "storage/dictionary_file.hpp"

namespace {

using namespace bench;
namespace fs = std::filesystem;

constexpr std::int64_t minute_ms = 60 * 1000;
constexpr std::int64_t hour_ms = 60 * minute_ms;
constexpr std::int64_t day_ms = 24 * hour_ms;
// The log ends on 1 December 2025, 00:00 UTC; each card's last answer falls in its last two
// months.
constexpr std::int64_t log_end_ms = 1'764'547'200'000;
constexpr std::int64_t session_ms = log_end_ms + 10 * hour_ms;

constexpr long answers_per_card = 10;
const char* const devices[] = {"laptop", "phone"};
constexpr const char* own_device = "laptop";

// ---------------------------------------------------------------- the vocabulary

const char* const freedict_index = "/usr/share/dictd/freedict-eng-pol.index";
constexpr long vocabulary_entries = 16'051;

bool real_vocabulary() {
    return fs::exists(freedict_index);
}

// The real vocabulary as a dictionary file, imported the first time it is asked for (in a
// folder of its own, as `trelvik import` would); a generated one of as many entries where
// Debian's dictionary is not installed.
const std::string& vocabulary() {
    static const std::string path = [] {
        if (!real_vocabulary()) return dictionary(vocabulary_entries);
        const std::string made =
            (fs::temp_directory_path() / "trelvik-bench-vocabulary-v1.dat").string();
        std::error_code missing;
        if (fs::file_size(made, missing) > 0 && !missing) return made;
        const fs::path back = fs::current_path();
        const fs::path folder = fs::path(work_folder()) / "vocabulary";
        fs::create_directories(folder);
        fs::current_path(folder);
        std::ostringstream out, err;
        run_companion_command("import", {freedict_index, "A"}, out, err);
        fs::current_path(back);
        std::ifstream imported(folder / "Baza.dat", std::ios::binary);
        write_whole(made, std::string(std::istreambuf_iterator<char>(imported), {}));
        fs::remove_all(folder);
        return made;
    }();
    return path;
}

// ---------------------------------------------------------------- the logs

// The words of the dictionary that the log answers: `count` words, as cards know them,
// spread evenly over its distinct words (in the order they first appear), at most all of them.
std::vector<std::string> answered_words(const std::string& dictionary_path, std::size_t count) {
    std::optional<platform::File> file =
        platform::File::open(dictionary_path, platform::File::Mode::read);
    EntryWalk walk(*file);
    ParsedRecord entry;
    std::set<std::string> taken;
    std::vector<std::string> distinct;
    while (walk.next(entry) == EntryRead::entry) {
        const std::string word(entry.english);
        if (taken.insert(learning::card_word(word)).second) distinct.push_back(word);
    }
    count = std::min(count, distinct.size());
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count; ++i) words.push_back(distinct[i * distinct.size() / count]);
    return words;
}

struct Event {
    std::int64_t time_ms;
    std::uint32_t card;  // word * 2 + direction
    std::uint8_t rating;
    std::uint8_t device;
    std::uint16_t answer_s10;  // tenths of a second
};

// One card's `count` answers: two learning steps on its first day, then gaps of about 1, 3,
// 7, 15, 30, 45 and 60 days (over again from 1 after 60), each at another hour; the last
// within the log's last two months.
void card_events(std::uint32_t card, long count, Generator& random, std::vector<Event>& events) {
    static constexpr int gap_days[] = {1, 3, 7, 15, 30, 45, 60};
    const std::size_t first = events.size();
    std::int64_t time = 7 * hour_ms + static_cast<std::int64_t>(random.below(14 * hour_ms));
    for (long answer = 0; answer < count; ++answer) {
        const std::size_t roll = random.below(100);
        const std::uint8_t rating = roll < 12 ? 1 : roll < 20 ? 2 : roll < 95 ? 3 : 4;
        events.push_back({time, card, rating, static_cast<std::uint8_t>(random.below(2)),
                          static_cast<std::uint16_t>(8 + random.below(80))});
        if (answer == 0) {
            time += minute_ms + static_cast<std::int64_t>(random.below(2 * minute_ms));
        } else if (answer == 1) {
            time += 10 * minute_ms + static_cast<std::int64_t>(random.below(5 * minute_ms));
        } else {
            const int days = gap_days[(answer - 2) % 7];
            time += days * day_ms + static_cast<std::int64_t>(random.below(days * 6 * hour_ms)) -
                    static_cast<std::int64_t>(random.below(6 * hour_ms));
        }
    }
    const std::int64_t last_day = (events.back().time_ms / day_ms + 1) * day_ms;
    const std::int64_t shift =
        log_end_ms - last_day - static_cast<std::int64_t>(random.below(60)) * day_ms;
    for (std::size_t i = first; i < events.size(); ++i) events[i].time_ms += shift;
}

std::string log_path(long answers, const char* device) {
    return (fs::temp_directory_path() /
            ("trelvik-bench-log-v4-" + std::to_string(real_vocabulary()) + "-" +
             std::to_string(answers) + "-" + device + ".log"))
        .string();
}

// The two devices' logs of `answers` answers, written the first time they are asked for.
const std::vector<std::string>& review_logs(long answers) {
    static std::map<long, std::vector<std::string>> made;
    auto found = made.find(answers);
    if (found != made.end()) return found->second;
    std::vector<std::string> paths;
    bool all_there = true;
    for (const char* device : devices) {
        paths.push_back(log_path(answers, device));
        std::error_code missing;
        all_there = all_there && fs::file_size(paths.back(), missing) > 0 && !missing;
    }
    if (!all_there) {
        const std::size_t cards = static_cast<std::size_t>(answers / answers_per_card);
        const std::vector<std::string> words = answered_words(vocabulary(), cards / 2);
        const long card_count = static_cast<long>(words.size() * 2);
        Generator random(static_cast<std::uint64_t>(answers) * 31 + 7);
        std::vector<Event> events;
        events.reserve(static_cast<std::size_t>(answers));
        for (long card = 0; card < card_count; ++card) {
            const long count = answers / card_count + (card < answers % card_count ? 1 : 0);
            card_events(static_cast<std::uint32_t>(card), count, random, events);
        }
        std::stable_sort(events.begin(), events.end(),
                         [](const Event& a, const Event& b) { return a.time_ms < b.time_ms; });
        std::string texts[2] = {std::string(learning::log_first_line),
                                std::string(learning::log_first_line)};
        for (const Event& event : events) {
            const learning::Answer answer{
                event.time_ms,
                "A",
                event.card % 2 == 0 ? learning::Direction::polish : learning::Direction::english,
                platform::utf8_from_cp852(words[event.card / 2]),
                static_cast<learning::Rating>(event.rating),
                event.answer_s10 * 100};
            texts[event.device] += *learning::answer_line(answer);
        }
        for (std::size_t device = 0; device < 2; ++device)
            write_whole(paths[device], texts[device]);
    }
    return made.emplace(answers, std::move(paths)).first->second;
}

// ---------------------------------------------------------------- the work folder

// The work folder made ready for learning: Baza.dat the vocabulary, Nauka/ the two logs of
// `answers` answers, and this device named "laptop" in the state folder.
struct LearningPlace {
    std::vector<std::string> masters;  // the dictionary, then the logs, as generated
    std::vector<std::string> files;    // their copies in the work folder
    std::string own_log;
    std::uint64_t own_log_size = 0;
};

LearningPlace prepare_learning(long answers) {
    const std::string folder = work_folder();
    fs::current_path(folder);
    // A Polish learner's clock: the year of the logs has two changes of summer time.
    setenv("TZ", "Europe/Warsaw", 1);
    LearningPlace place;
    place.masters.push_back(vocabulary());
    place.files.push_back(folder + "/Baza.dat");
    fs::create_directory(folder + "/Nauka");
    for (std::size_t device = 0; device < 2; ++device) {
        place.masters.push_back(review_logs(answers)[device]);
        place.files.push_back(folder + "/Nauka/" + devices[device] + ".log");
    }
    for (std::size_t i = 0; i < place.files.size(); ++i) restore(place.masters[i], place.files[i]);
    fs::create_directories(state_folder() + "/trelvik");
    std::ofstream(state_folder() + "/trelvik/device") << own_device << "\n";
    place.own_log = folder + "/Nauka/" + own_device + ".log";
    place.own_log_size = fs::file_size(place.own_log);
    return place;
}

// Cuts this device's log back to its generated size: what a run appended goes.
void cut_own_log(const LearningPlace& place) {
    ::truncate(place.own_log.c_str(), static_cast<off_t>(place.own_log_size));
}

double read_all_anchor(const LearningPlace& place) {
    double took = 0;
    for (const std::string& file : place.files) took += read_anchor(file);
    return took;
}

// `cat` of the work folder's files from the `first`: 0 for the dictionary and the logs, 1 for
// the logs alone.
double cat_all(const LearningPlace& place, std::size_t first = 0) {
    std::vector<std::string> arguments{"cat"};
    arguments.insert(arguments.end(), place.files.begin() + static_cast<std::ptrdiff_t>(first),
                     place.files.end());
    return run_child(arguments, false).ms;
}

learning::LearnClock still_clock() {
    return {[] { return session_ms; }, platform::utc_offset_ms};
}

// The session of `learn A`.
const learning::LearnOrder& learn_order() {
    static const learning::LearnOrder order = [] {
        learning::LearnOrder asked;
        asked.dictionary = "A";
        return asked;
    }();
    return order;
}

void run_session(const Script& script, Run& run) {
    const learning::LearnClock clock = still_clock();
    run = run_screen([&] { learning::run_learn_session(learn_order(), clock); }, script);
}

// ---------------------------------------------------------------- the benchmarks

// The counters every benchmark against the dictionary and the logs sets.
struct ReadSamples {
    std::vector<double> op, anchor, cat, process;
};

void set_read_counters(benchmark::State& state, const ReadSamples& samples) {
    const double op = median(samples.op);
    const double cat = median(samples.cat);
    state.counters["op_ms"] = op;
    state.counters["us_per_answer"] = op * 1000 / static_cast<double>(state.range(0));
    state.counters["real_vocabulary"] = real_vocabulary() ? 1 : 0;
    state.counters["anchor_ms"] = median(samples.anchor);
    state.counters["ratio"] = op / median(samples.anchor);
    state.counters["cat_ms"] = cat;
    state.counters["cat_ratio"] = op / cat;
    if (!samples.process.empty()) {
        state.counters["process_ms"] = median(samples.process);
    }
}

void set_memory_counters(benchmark::State& state, const char* operation) {
    const long answers = state.range(0);
    state.counters["peak_MB"] = peak_memory_of(operation, answers, work_folder());
    state.counters["idle_MB"] = peak_memory_of("none", answers, work_folder());
}

void LearnFirstCard(benchmark::State& state) {
    const LearningPlace place = prepare_learning(state.range(0));
    ReadSamples samples;
    for (auto _ : state) {
        Run run;
        run_session(Script(), run);
        samples.op.push_back(run.to_first_key_ms);
        state.SetIterationTime(run.to_first_key_ms / 1000.0);
        samples.anchor.push_back(read_all_anchor(place));
        samples.cat.push_back(cat_all(place));
        samples.process.push_back(run_child({TRELVIK_PROGRAM, "learn", "A"}, false).ms);
        cut_own_log(place);
    }
    set_read_counters(state, samples);
    set_memory_counters(state, "learn_first_card");
}

// The first card with the voice as `learn` makes it, the synthesiser opened before the
// session reads anything, against the silent session.
void LearnSpokenFirstCard(benchmark::State& state) {
    prepare_learning(state.range(0));
    ReadSamples samples;
    for (auto _ : state) {
        Run spoken;
        const learning::LearnClock clock = still_clock();
        spoken = run_screen(
            [&] {
                const std::unique_ptr<platform::Speech> speech = platform::open_speech();
                learning::SessionVoice voice(*speech, {true, platform::Voice::english_british});
                learning::run_learn_session(learn_order(), clock, &voice);
            },
            Script());
        samples.op.push_back(spoken.to_first_key_ms);
        state.SetIterationTime(spoken.to_first_key_ms / 1000.0);
        Run silent;
        run_session(Script(), silent);
        samples.anchor.push_back(silent.to_first_key_ms);
    }
    state.counters["op_ms"] = median(samples.op);
    state.counters["anchor_ms"] = median(samples.anchor);
    state.counters["ratio"] = median(samples.op) / median(samples.anchor);
}

constexpr int later_cards = 20;

void LearnLaterCard(benchmark::State& state) {
    const LearningPlace place = prepare_learning(state.range(0));
    Script script;
    for (int i = 0; i < later_cards; ++i) script.type("x").key(ENTER).timed(' ');
    script.key(ESC);
    std::vector<double> cards;
    double worst = 0;
    for (auto _ : state) {
        Run run;
        run_session(script, run);
        double sum = 0;
        for (const double took : run.work_ms) {
            cards.push_back(took);
            worst = std::max(worst, took);
            sum += took;
        }
        state.SetIterationTime(sum / 1000.0 / std::max<std::size_t>(run.work_ms.size(), 1));
        cut_own_log(place);
    }
    state.counters["op_ms"] = median(cards);
    state.counters["max_ms"] = worst;
    state.counters["cards"] = static_cast<double>(cards.size());
}

// The whole of `cards`, its lines written to /dev/null; in ms.
double list_all_cards() {
    std::ofstream out("/dev/null");
    std::ostringstream err;
    const auto begin = Clock::now();
    learning::list_cards({}, out, err);
    out.flush();
    return milliseconds(Clock::now() - begin);
}

// `work` (in ms) in this process, and `command` as the built program, each iteration against
// the anchors; `cat` of the logs alone too when `logs_alone`.
void time_command(benchmark::State& state, double (*work)(), const char* command, bool logs_alone) {
    const LearningPlace place = prepare_learning(state.range(0));
    ReadSamples samples;
    std::vector<double> logs_cat;
    for (auto _ : state) {
        const double took = work();
        samples.op.push_back(took);
        state.SetIterationTime(took / 1000.0);
        samples.anchor.push_back(read_all_anchor(place));
        samples.cat.push_back(cat_all(place));
        if (logs_alone) logs_cat.push_back(cat_all(place, 1));
        samples.process.push_back(run_child({TRELVIK_PROGRAM, command}, false).ms);
    }
    set_read_counters(state, samples);
    if (logs_alone) {
        state.counters["logs_cat_ms"] = median(logs_cat);
        state.counters["logs_cat_ratio"] = median(samples.op) / median(logs_cat);
    }
    set_memory_counters(state, command);
}

void Cards(benchmark::State& state) {
    time_command(state, list_all_cards, "cards", false);
}

// The whole of `stats`, as of the session's clock, written to /dev/null; in ms.
double show_all_stats() {
    std::ofstream out("/dev/null");
    std::ostringstream err;
    const auto begin = Clock::now();
    learning::show_stats({}, session_ms, platform::utc_offset_ms, false, out, err);
    out.flush();
    return milliseconds(Clock::now() - begin);
}

void Stats(benchmark::State& state) {
    time_command(state, show_all_stats, "stats", true);
}

// The append the budget of saving an answer is set against: open, write, fsync, close.
double append_anchor(const std::string& path, const std::string& line) {
    const auto begin = Clock::now();
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    ::fsync(fd);
    ::close(fd);
    benchmark::DoNotOptimize(written);
    return milliseconds(Clock::now() - begin);
}

void SaveAnswer(benchmark::State& state) {
    const LearningPlace place = prepare_learning(state.range(0));
    const learning::Answer answer{
        session_ms, "A", learning::Direction::english, unique_english, learning::Rating::good,
        2345};
    const std::string line = *learning::answer_line(answer);
    std::vector<double> saved, anchor;
    bool failed = false;
    for (auto _ : state) {
        const auto begin = Clock::now();
        failed = learning::save_answer(answer) != learning::SaveOutcome::saved || failed;
        const double took = milliseconds(Clock::now() - begin);
        saved.push_back(took);
        state.SetIterationTime(took / 1000.0);
        anchor.push_back(append_anchor(place.own_log, line));
    }
    cut_own_log(place);
    if (failed) state.SkipWithError("an answer was not saved");
    state.counters["op_ms"] = median(saved);
    state.counters["anchor_ms"] = median(anchor);
    state.counters["ratio"] = median(saved) / median(anchor);
}

constexpr long sizes[] = {10'000, 100'000, 1'000'000};

const bool registered = [] {
    const struct {
        const char* name;
        void (*function)(benchmark::State&);
        int iterations;
    } benchmarks[] = {
        {"learn_first_card", LearnFirstCard, 5},
        {"learn_spoken_first_card", LearnSpokenFirstCard, 5},
        {"learn_later_card", LearnLaterCard, 3},
        {"cards", Cards, 5},
        {"stats", Stats, 5},
        {"save_answer", SaveAnswer, 30},
    };
    for (const auto& each : benchmarks) {
        auto* registered_benchmark = benchmark::RegisterBenchmark(each.name, each.function);
        registered_benchmark->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(each.iterations);
        for (const long size : sizes) registered_benchmark->Arg(size);
    }
    add_once_operation("learn_first_card", [](long) {
        Run run;
        run_session(Script(), run);
    });
    add_once_operation("cards", [](long) { list_all_cards(); });
    add_once_operation("stats", [](long) { show_all_stats(); });
    return true;
}();

}  // namespace
