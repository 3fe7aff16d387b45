// How the screens cope with large dictionaries: each operation is driven through the screen
// that a person uses (scripted keys, the console rendering for a terminal that discards what
// it is sent), and timed against its physical anchor measured in the same run:
//
//   listing, quiz questions  a sequential read() of the dictionary
//   searches                 a byte scan of it for a word (as grep -c does)
//   modify, delete, add      a copy of it with fsync (as cp and sync do); ModifyParts times
//                            the steps of a modification apart
//   start-up                 starting /bin/true
//
// Counters: op_ms and anchor_ms (means over the iterations), ratio = op_ms / anchor_ms;
// tool_ms and tool_ratio, the same against the tools themselves started as processes (cat
// FILE >/dev/null, grep -c, cp then sync FILE); for the operations that read, cat_ms and
// cat_ratio against cat FILE >/dev/null, in which their budgets are set; first_out_ms, from the key
// to the first bytes the terminal gets; max_ms, the slowest single run (of the later quiz
// questions: the slowest question); and peak_MB, the peak resident memory (VmHWM) of a fresh
// process of this program doing the operation once (idle_MB: the same process doing nothing). The
// dictionaries are generated once per size, deterministically: syllable-built English words and
// Polish meanings with Polish letters. The sizes are 10k, 100k and 1M entries; run one with a
// filter:
//
//     build-rel/trelvik_bench --benchmark_filter='/1000000'
//
// The argument "--peak-memory OPERATION SIZE FOLDER" is the child that measures memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_support.hpp"
#include "learning/quiz_log.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "screens/add_words.hpp"
#include "screens/entry_listing.hpp"
#include "screens/entry_search.hpp"
#include "screens/quiz.hpp"
#include "settings/settings_file.hpp"
#include "storage/backups.hpp"
#include "storage/dictionary_file.hpp"

namespace {

using namespace bench;
namespace fs = std::filesystem;

// ---------------------------------------------------------------- the anchors

constexpr std::size_t anchor_buffer = 128 * 1024;

// A byte scan of the whole file counting a word, as grep -c does.
double scan_anchor(const std::string& path, std::string_view word) {
    const auto begin = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(anchor_buffer);
    std::size_t count = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) {
        const char* at = buffer.data();
        const char* end = at + got;
        while (const void* hit =
                   memmem(at, static_cast<std::size_t>(end - at), word.data(), word.size())) {
            ++count;
            at = static_cast<const char*>(hit) + word.size();
        }
    }
    ::close(fd);
    benchmark::DoNotOptimize(count);
    return milliseconds(Clock::now() - begin);
}

// A copy of the file into its own folder, synced to disk, as cp and sync do.
double copy_anchor(const std::string& path) {
    const std::string copy = path + ".copy";
    const auto begin = Clock::now();
    restore(path, copy);
    const double took = milliseconds(Clock::now() - begin);
    ::unlink(copy.c_str());
    return took;
}

// ---------------------------------------------------------------- driving the screens

// ---------------------------------------------------------------- the operations

enum class Anchor { read, scan_few, scan_many, copy };

struct Operation {
    const char* name;
    Anchor anchor;
    bool restores;  // the operation changes the dictionary: a fresh copy before each run
    std::function<void()> screen;
    std::function<Script()> script;
};

constexpr int later_questions = 20;

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"listing", Anchor::read, false, [] { list_entries(); },
         [] { return Script().type("A").timed(ENTER).key(ESC); }},
        {"search_english_few", Anchor::scan_few, false, [] { search_entries(EntryAction::modify); },
         [] { return Script().type("A").key(ENTER).type("quillbrook").timed(ENTER).key(ESC); }},
        {"search_polish_many", Anchor::scan_many, false,
         [] { search_entries(EntryAction::modify); },
         [] { return Script().type("A").key(ENTER).type("zamek").key(TAB).timed(ENTER).key(ESC); }},
        // With the settings a first run has, the quiz picks its entries at random.
        {"quiz_first_question", Anchor::read, false,
         [] { run_quiz(Settings{}, AnswerLanguage::english, learning::log_quiz_verdict); },
         [] { return Script().type("A").timed(ENTER).key(ESC); }},
        {"quiz_later_question", Anchor::read, false,
         [] { run_quiz(Settings{}, AnswerLanguage::english, learning::log_quiz_verdict); },
         [] {
             Script script;
             script.type("A").key(ENTER);
             for (int i = 0; i < later_questions; ++i) script.key(ENTER).timed(' ');
             return script.key(ESC);
         }},
        {"modify", Anchor::copy, true, [] { search_entries(EntryAction::modify); },
         [] {
             return Script()
                 .type("A")
                 .key(ENTER)
                 .type("lanternfish")
                 .key(ENTER)
                 .type("lanternfish")
                 .key(ENTER)
                 .type("latarnik morski")
                 .timed(ENTER)
                 .key(ESC);
         }},
        {"delete", Anchor::copy, true, [] { search_entries(EntryAction::remove); },
         [] { return Script().type("A").key(ENTER).type("lanternfish").timed(ENTER).key(ESC); }},
        {"add_with_backup", Anchor::copy, false,
         [] { add_words(WordsTarget::main, {.back_up_dictionaries = true}); },
         [] { return Script().type("otter").key(ENTER).type("wydra").timed(ENTER).key(ESC); }},
    };
    return all;
}

// The tools the figures were first measured against: cat FILE >/dev/null, grep -c, cp and
// sync.
double tool_anchor(Anchor anchor, const std::string& path) {
    switch (anchor) {
        case Anchor::read:
            return run_child({"cat", path}, false).ms;
        case Anchor::scan_few:
            return run_child({"grep", "-c", few_english, path}).ms;
        case Anchor::scan_many:
            return run_child({"grep", "-c", platform::cp852_from_utf8(many_polish), path}).ms;
        case Anchor::copy: {
            const std::string copy = path + ".copy";
            const double took = run_child({"cp", path, copy}).ms + run_child({"sync", copy}).ms;
            ::unlink(copy.c_str());
            return took;
        }
    }
    return 0;
}

// Where a benchmark of a dictionary of `entries` entries runs: the generated dictionary, the
// work folder (made the current folder) and its Baza.dat, a fresh copy of the dictionary.
struct Workplace {
    std::string master;
    std::string folder;
    std::string baza;
};

Workplace prepare(long entries) {
    Workplace place{dictionary(entries), work_folder(), ""};
    fs::current_path(place.folder);
    place.baza = place.folder + "/Baza.dat";
    restore(place.master, place.baza);
    return place;
}

void time_operation(benchmark::State& state, const Operation& operation) {
    const long entries = state.range(0);
    const auto [master, folder, baza] = prepare(entries);

    double work = 0, first_write = 0, anchor = 0, tool = 0, cat = 0, worst = 0;
    std::size_t samples = 0;
    for (auto _ : state) {
        if (operation.restores) restore(master, baza);
        const Run run = run_screen(operation.screen, operation.script());
        double this_run = 0;
        for (std::size_t i = 0; i < run.work_ms.size(); ++i) {
            this_run += run.work_ms[i];
            worst = std::max(worst, run.work_ms[i]);
            first_write += run.first_write_ms[i];
            ++samples;
        }
        work += this_run;
        state.SetIterationTime(this_run / 1000.0 / std::max<std::size_t>(run.work_ms.size(), 1));
        tool += tool_anchor(operation.anchor, baza);
        if (operation.anchor != Anchor::copy) cat += tool_anchor(Anchor::read, baza);
        switch (operation.anchor) {
            case Anchor::read:
                anchor += read_anchor(baza);
                break;
            case Anchor::scan_few:
                anchor += scan_anchor(baza, few_english);
                break;
            case Anchor::scan_many:
                anchor += scan_anchor(baza, platform::cp852_from_utf8(many_polish));
                break;
            case Anchor::copy:
                anchor += copy_anchor(baza);
                break;
        }
    }
    const double op_ms = work / static_cast<double>(std::max<std::size_t>(samples, 1));
    const double anchor_ms = anchor / static_cast<double>(state.iterations());
    state.counters["op_ms"] = op_ms;
    state.counters["max_ms"] = worst;
    state.counters["first_out_ms"] =
        first_write / static_cast<double>(std::max<std::size_t>(samples, 1));
    state.counters["anchor_ms"] = anchor_ms;
    state.counters["ratio"] = op_ms / anchor_ms;
    const double tool_ms = tool / static_cast<double>(state.iterations());
    state.counters["tool_ms"] = tool_ms;
    state.counters["tool_ratio"] = op_ms / tool_ms;
    if (operation.anchor != Anchor::copy) {
        const double cat_ms = cat / static_cast<double>(state.iterations());
        state.counters["cat_ms"] = cat_ms;
        state.counters["cat_ratio"] = op_ms / cat_ms;
    }

    if (operation.restores) restore(master, baza);
    state.counters["peak_MB"] = peak_memory_of(operation.name, entries, folder);
    state.counters["idle_MB"] = peak_memory_of("none", entries, folder);
    restore(master, baza);
}

// The steps of a modification apart, each against the copy anchor of the same run, through
// the code the screen calls: the backup copy of the dictionary (backup_ms) and the rewrite
// around the cut entry (rewrite_ms). The entry cut is the one the modify benchmark changes.
void ModifyParts(benchmark::State& state) {
    const long entries = state.range(0);
    const auto [master, folder, baza] = prepare(entries);
    std::uint64_t start = 0, end = 0;
    {
        std::optional<platform::File> file =
            platform::File::open("Baza.dat", platform::File::Mode::read);
        EntryWalk walk(*file);
        ParsedRecord entry;
        while (walk.next(entry) == EntryRead::entry) {
            if (entry.english == unique_english) {
                start = entry.start;
                end = entry.end;
                break;
            }
        }
    }
    const std::string record = entry_record("Latarnik morski", unique_english);
    double backup = 0, rewrite = 0, anchor = 0;
    restore(master, "BAK/Baza.dat.BAK");
    for (auto _ : state) {
        restore(master, baza);
        auto begin = Clock::now();
        platform::FileError error = platform::FileError::none;
        back_up_dictionary("Baza.dat", error);
        const double backup_took = milliseconds(Clock::now() - begin);
        begin = Clock::now();
        platform::replace_file_range("Baza.dat", start, end, record);
        const double rewrite_took = milliseconds(Clock::now() - begin);
        backup += backup_took;
        rewrite += rewrite_took;
        state.SetIterationTime((backup_took + rewrite_took) / 1000.0);
        anchor += copy_anchor(baza);
    }
    restore(master, baza);
    const auto n = static_cast<double>(state.iterations());
    state.counters["backup_ms"] = backup / n;
    state.counters["rewrite_ms"] = rewrite / n;
    state.counters["anchor_ms"] = anchor / n;
    state.counters["rewrite_ratio"] = rewrite / anchor;
    state.counters["ratio"] = (backup + rewrite) / anchor;
}
BENCHMARK(ModifyParts)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000);

// Start-up of the built program, without a terminal (its input ends at once), against
// starting /bin/true.
void StartUp(benchmark::State& state) {
    const std::string folder = work_folder();
    fs::current_path(folder);
    double program = 0, anchor = 0;
    for (auto _ : state) {
        const double took = run_child({TRELVIK_PROGRAM}).ms;
        program += took;
        anchor += run_child({"/bin/true"}).ms;
        state.SetIterationTime(took / 1000.0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["op_ms"] = program / n;
    state.counters["anchor_ms"] = anchor / n;
    state.counters["ratio"] = program / anchor;
}
BENCHMARK(StartUp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

const bool registered = [] {
    for (const Operation& operation : operations()) {
        auto* bench = benchmark::RegisterBenchmark(
            operation.name,
            [&operation](benchmark::State& state) { time_operation(state, operation); });
        bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
        for (const long size : {10'000L, 100'000L, 1'000'000L}) bench->Arg(size);
        add_once_operation(operation.name, [&operation](long) {
            run_screen(operation.screen, operation.script());
        });
    }
    return true;
}();

}  // namespace
