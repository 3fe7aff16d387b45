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
#include <spawn.h>
#include <sys/wait.h>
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

#include "maintenance/dodaj_slowo.hpp"
#include "maintenance/lista.hpp"
#include "maintenance/szukam.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "quiz/czytaj.hpp"
#include "settings/settings.hpp"
#include "storage/backups.hpp"
#include "storage/dictionary_file.hpp"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// ---------------------------------------------------------------- the dictionaries

// A small deterministic generator (splitmix64), the same on every system.
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

const char* const english_syllables[] = {"ba",  "con",  "ter", "lo", "mi",  "den", "dra", "vel",
                                         "sto", "ri",   "pen", "at", "or",  "un",  "ex",  "ly",
                                         "ing", "ment", "gar", "wi", "sha", "tor", "fen", "cal"};
// Each begins with an ASCII letter, so that a meaning can be given a capital simply.
const char* const polish_syllables_utf8[] = {"ża", "ło", "ść", "ką", "rze", "wie", "dź",  "ń",
                                             "go", "ma", "sz", "cz", "ko",  "ta",  "pię", "ro",
                                             "ną", "bó", "le", "śc", "mi",  "ję",  "wy",  "ół"};

std::string english_word(Generator& random) {
    std::string word;
    const std::size_t syllables = 2 + random.below(3);
    for (std::size_t i = 0; i < syllables; ++i) word += english_syllables[random.below(24)];
    word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

std::string polish_word(Generator& random, const std::vector<std::string>& syllables) {
    std::string word = "abcdefghijklmnoprstuwz"[random.below(22)] + std::string();
    const std::size_t count = 1 + random.below(4);
    for (std::size_t i = 0; i < count; ++i) word += syllables[random.below(syllables.size())];
    return word;
}

std::string polish_text(Generator& random, const std::vector<std::string>& syllables) {
    std::string text;
    const std::size_t meanings = 1 + random.below(3);
    for (std::size_t m = 0; m < meanings; ++m) {
        if (m > 0) text += ' ';
        std::string meaning = polish_word(random, syllables);
        meaning[0] = static_cast<char>(meaning[0] - 'a' + 'A');
        if (random.below(4) == 0) meaning += ' ' + polish_word(random, syllables);
        text += meaning;
    }
    return text;
}

// Words the benchmarks search for: one English word stored three times, one stored once,
// and one Polish meaning held by every hundredth entry.
constexpr const char* few_english = "Quillbrook";
constexpr const char* unique_english = "Lanternfish";
constexpr const char* many_polish = "Zamek";

// The generated dictionaries stay in the temporary folder for later runs; the name changes
// with the generator. Each is written under another name and renamed when whole, so a run
// cut short never leaves a part of one for the next run to take.
std::string dictionary_path(long entries) {
    return (fs::temp_directory_path() / ("trelvik-bench-v1-" + std::to_string(entries) + ".dat"))
        .string();
}

// The dictionary of `entries` entries, written the first time it is asked for.
const std::string& dictionary(long entries) {
    static std::map<long, std::string> made;
    auto found = made.find(entries);
    if (found != made.end()) return found->second;
    const std::string path = dictionary_path(entries);
    std::error_code missing;
    if (fs::file_size(path, missing) > 0 && !missing)
        return made.emplace(entries, path).first->second;
    std::vector<std::string> syllables;
    for (const char* syllable : polish_syllables_utf8) {
        syllables.push_back(platform::cp852_from_utf8(syllable));
    }
    Generator random(static_cast<std::uint64_t>(entries));
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    std::fwrite(dictionary_header.data(), 1, dictionary_header.size(), out);
    for (long i = 0; i < entries; ++i) {
        std::string english = english_word(random);
        std::string polish = polish_text(random, syllables);
        if (i == entries / 4 || i == entries / 2 || i == entries * 3 / 4) english = few_english;
        if (i == entries / 2 + 1) english = unique_english;
        if (i % 100 == 50) polish += std::string(" ") + many_polish;
        if (polish.size() > polish_text_limit) polish.resize(polish_text_limit);
        const std::string record = entry_record(polish, english);
        std::fwrite(record.data(), 1, record.size(), out);
    }
    std::fclose(out);
    fs::rename(part, path);
    return made.emplace(entries, path).first->second;
}

// ---------------------------------------------------------------- the anchors

constexpr std::size_t anchor_buffer = 128 * 1024;

// A sequential read() of the whole file, as cat does.
double read_anchor(const std::string& path) {
    const auto begin = Clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(anchor_buffer);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.data(), buffer.size())) > 0;) total += got;
    ::close(fd);
    benchmark::DoNotOptimize(total);
    return milliseconds(Clock::now() - begin);
}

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

// Copies the generated dictionary to `to`, synced, so that no writeback of it runs while a
// timed operation syncs its own file.
void restore(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    while (copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
    }
    fsync(out);
    ::close(out);
    ::close(in);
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

// A terminal that counts what it is sent and reads keys from a script, noting when the
// program asked for each key and when it first wrote after it.
class BenchConsole final : public platform::ConsoleDevice {
  public:
    Output output() const override { return Output::terminal; }
    void write(std::string_view bytes) override {
        written += bytes.size();
        if (!first_write.empty() && first_write.back() == Clock::time_point{}) {
            first_write.back() = Clock::now();
        }
    }
    unsigned char next_key() override {
        asked.push_back(Clock::now());
        first_write.emplace_back();
        if (next >= script.size()) throw platform::InputClosed{};
        return static_cast<unsigned char>(script[next++]);
    }

    std::string script;
    std::size_t next = 0;
    std::size_t written = 0;
    std::vector<Clock::time_point> asked;        // when key i was asked for (and given)
    std::vector<Clock::time_point> first_write;  // the first write after key i
};

// Keys, with the places of the keys whose work is timed.
struct Script {
    std::string keys;
    std::vector<std::size_t> marks;
    Script& type(std::string_view utf8) {
        keys += platform::cp852_from_utf8(utf8);
        return *this;
    }
    Script& key(char code) {
        keys += code;
        return *this;
    }
    Script& timed(char code) {
        marks.push_back(keys.size());
        return key(code);
    }
};

constexpr char ENTER = '\r';
constexpr char ESC = '\x1b';
constexpr char TAB = '\t';

struct Run {
    std::vector<double> work_ms;         // per mark: from the key to the next key asked for
    std::vector<double> first_write_ms;  // per mark: from the key to the first write
};

Run run_screen(const std::function<void()>& screen, const Script& script) {
    BenchConsole console;
    console.script = script.keys;
    platform::attach_console(&console, 80, 25);
    try {
        screen();
    } catch (const platform::InputClosed&) {
    }
    platform::attach_console(nullptr, 80, 25);
    Run run;
    for (const std::size_t mark : script.marks) {
        if (mark + 1 >= console.asked.size()) continue;
        run.work_ms.push_back(milliseconds(console.asked[mark + 1] - console.asked[mark]));
        const auto first = console.first_write[mark];
        run.first_write_ms.push_back(first == Clock::time_point{}
                                         ? run.work_ms.back()
                                         : milliseconds(first - console.asked[mark]));
    }
    return run;
}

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
        {"listing", Anchor::read, false, [] { lista(); },
         [] { return Script().type("A").timed(ENTER).key(ESC); }},
        {"search_english_few", Anchor::scan_few, false, [] { szukam(false); },
         [] { return Script().type("A").key(ENTER).type("quillbrook").timed(ENTER).key(ESC); }},
        {"search_polish_many", Anchor::scan_many, false, [] { szukam(false); },
         [] { return Script().type("A").key(ENTER).type("zamek").key(TAB).timed(ENTER).key(ESC); }},
        {"quiz_first_question", Anchor::read, false, [] { Czytaj(false); },
         [] { return Script().type("A").timed(ENTER).key(ESC); }},
        {"quiz_later_question", Anchor::read, false, [] { Czytaj(false); },
         [] {
             Script script;
             script.type("A").key(ENTER);
             for (int i = 0; i < later_questions; ++i) script.key(ENTER).timed(' ');
             return script.key(ESC);
         }},
        {"modify", Anchor::copy, true, [] { szukam(false); },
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
        {"delete", Anchor::copy, true, [] { szukam(true); },
         [] { return Script().type("A").key(ENTER).type("lanternfish").timed(ENTER).key(ESC); }},
        {"add_with_backup", Anchor::copy, false,
         [] {
             Kopie = true;
             Dodaj_slowo(DictionaryTask::add_to_main);
         },
         [] { return Script().type("otter").key(ENTER).type("wydra").timed(ENTER).key(ESC); }},
    };
    return all;
}

// The folder where the screens run: Baza.dat and the folders the program keeps. It is
// removed when the benchmarks end.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "trelvik-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        fs::create_directory(fs::path(path) / "BAK");
        fs::create_directory(fs::path(path) / "Moje");
    }
    ~WorkFolder() {
        std::error_code ignored;
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    std::string path;
};

std::string work_folder() {
    static const WorkFolder folder;
    return folder.path;
}

std::string self_path() {
    return fs::read_symlink("/proc/self/exe").string();
}

// Runs `arguments` as a child process, input /dev/null, output kept (or sent to /dev/null,
// as for a tool whose output is not the point); how long it ran in ms and what it printed.
std::pair<double, std::string> run_child(const std::vector<std::string>& arguments,
                                         bool keep_output = true) {
    std::vector<char*> argv;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int output[2];
    if (pipe(output) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (keep_output) {
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclose(&actions, output[0]);
    const auto begin = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::close(output[1]);
    std::string printed;
    char buffer[4096];
    for (ssize_t got; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    const double took = milliseconds(Clock::now() - begin);
    posix_spawn_file_actions_destroy(&actions);
    return {took, printed};
}

// This process's peak resident memory in MB.
double peak_memory() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kilobytes = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atof(line + 6);
    }
    if (status) std::fclose(status);
    return kilobytes / 1024.0;
}

// The peak memory of a fresh process of this program doing `operation` once.
double peak_memory_of(const std::string& operation, long entries, const std::string& folder) {
    return std::atof(
        run_child({self_path(), "--peak-memory", operation, std::to_string(entries), folder})
            .second.c_str());
}

// The tools the figures were first measured against: cat FILE >/dev/null, grep -c, cp and
// sync.
double tool_anchor(Anchor anchor, const std::string& path) {
    switch (anchor) {
        case Anchor::read:
            return run_child({"cat", path}, false).first;
        case Anchor::scan_few:
            return run_child({"grep", "-c", few_english, path}).first;
        case Anchor::scan_many:
            return run_child({"grep", "-c", platform::cp852_from_utf8(many_polish), path}).first;
        case Anchor::copy: {
            const std::string copy = path + ".copy";
            const double took =
                run_child({"cp", path, copy}).first + run_child({"sync", copy}).first;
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
    const auto saved_order = Losownie_po_kolei;
    Losownie_po_kolei = false;  // the quiz picks at random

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
    Kopie = false;
    Losownie_po_kolei = saved_order;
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
        const double took = run_child({TRELVIK_PROGRAM}).first;
        program += took;
        anchor += run_child({"/bin/true"}).first;
        state.SetIterationTime(took / 1000.0);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["op_ms"] = program / n;
    state.counters["anchor_ms"] = anchor / n;
    state.counters["ratio"] = program / anchor;
}
BENCHMARK(StartUp)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Runs one operation once in this process (a fresh one) and prints its peak memory in MB.
int measure_once(const std::string& name, const std::string& folder) {
    fs::current_path(folder);
    for (const Operation& operation : operations()) {
        if (operation.name == name) run_screen(operation.screen, operation.script());
    }
    std::printf("%.2f\n", peak_memory());
    return 0;
}

const bool registered = [] {
    for (const Operation& operation : operations()) {
        auto* bench = benchmark::RegisterBenchmark(
            operation.name,
            [&operation](benchmark::State& state) { time_operation(state, operation); });
        bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
        for (const long size : {10'000L, 100'000L, 1'000'000L}) bench->Arg(size);
    }
    return true;
}();

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string_view(argv[1]) == "--peak-memory") {
        return measure_once(argv[2], argv[4]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
