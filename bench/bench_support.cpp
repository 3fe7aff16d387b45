/*
 * Builds repeatable test dictionaries, times plain reads and copies of files, plays scripted keys
 * to screens, and runs child processes, among them this same program started again to report its
 * peak memory. main either acts as that child or sets the environment and runs the registered
 * benchmarks. The child looks its operation up by name in the table add_once_operation fills, and
 * its printed figure comes back through run_child to peak_memory_of. Generated dictionaries
 * outlive the run, while the work folder is removed at exit.
 */
#include "bench_support.hpp"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/cp852.hpp"
#include "storage/record.hpp"

extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

// english_word draws an index below 24, the number of syllables here, and capitalises by ASCII
// arithmetic, so the two must change together and each syllable must begin with a lower-case ASCII
// letter.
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
    // Adding the empty std::string turns the drawn char into a one-letter string. An ASCII letter
    // leads because polish_text capitalises the first byte by subtraction, which would garble a
    // Polish letter.
    std::string word = "abcdefghijklmnoprstuwz"[random.below(22)] + std::string();
    const std::size_t count = 1 + random.below(4);
    for (std::size_t i = 0; i < count; ++i) word += syllables[random.below(syllables.size())];
    return word;
}

// Joins one to three meanings with spaces, a capital marking where each begins. One in four gets a
// second, lower-case word, so a text shaped like "Abc def Ghi" holds two meanings, not three.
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

// The name changes with the generator.
std::string dictionary_path(long entries) {
    return (fs::temp_directory_path() / ("trelvik-bench-v1-" + std::to_string(entries) + ".dat"))
        .string();
}

constexpr std::size_t anchor_buffer = 128 * 1024;

// The folder where the benchmarks run: the folders the program keeps, and its state folder.
class WorkFolder {
  public:
    WorkFolder() {
        std::string pattern = (fs::temp_directory_path() / "trelvik-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
        fs::create_directory(fs::path(path) / "BAK");
        fs::create_directory(fs::path(path) / "Moje");
        fs::create_directory(fs::path(path) / "state");
    }
    ~WorkFolder() {
        std::error_code ignored;
        // Steps out of the folder first, because the benchmarks make it the current one. The
        // error_code overloads keep a failed clean-up from throwing out of the destructor.
        fs::current_path(fs::temp_directory_path(), ignored);
        fs::remove_all(path, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    std::string path;
};

// The table is a function-local static, built at the first call: benchmarks in other source files
// register from initialisers that run in no fixed order relative to this file's own globals.
std::map<std::string, OnceOperation>& once_operations() {
    static std::map<std::string, OnceOperation> operations;
    return operations;
}

}  // namespace

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t half = samples.size() / 2;
    return samples.size() % 2 == 1 ? samples[half] : (samples[half - 1] + samples[half]) / 2;
}

void write_whole(const std::string& path, std::string_view bytes) {
    const std::string part = path + "." + std::to_string(getpid()) + ".part";
    std::FILE* out = std::fopen(part.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    fs::rename(part, path);
}

const std::string& dictionary(long entries) {
    static std::map<long, std::string> made;
    auto found = made.find(entries);
    if (found != made.end()) return found->second;
    const std::string path = dictionary_path(entries);
    std::error_code missing;
    // On failure file_size returns the largest value of its type, which is above 0, so the error
    // code has to be tested too. An empty file is generated afresh.
    if (fs::file_size(path, missing) > 0 && !missing) {
        return made.emplace(entries, path).first->second;
    }
    std::vector<std::string> syllables;
    for (const char* syllable : polish_syllables_utf8) {
        syllables.push_back(platform::cp852_from_utf8(syllable));
    }
    Generator random(static_cast<std::uint64_t>(entries));
    std::string bytes(dictionary_header);
    for (long i = 0; i < entries; ++i) {
        std::string english = english_word(random);
        std::string polish = polish_text(random, syllables);
        // Planted words go in after the random text is drawn, so they do not shift the generator's
        // sequence. With 10,000 entries few_english lands at 2500, 5000 and 7500 and
        // unique_english at 5001; many_polish goes to 50, 150, 250 and so on, which keeps it off
        // the unique entry.
        if (i == entries / 4 || i == entries / 2 || i == entries * 3 / 4) english = few_english;
        if (i == entries / 2 + 1) english = unique_english;
        if (i % 100 == 50) polish += std::string(" ") + many_polish;
        if (polish.size() > polish_text_limit) polish.resize(polish_text_limit);
        bytes += entry_record(polish, english);
    }
    write_whole(path, bytes);
    return made.emplace(entries, path).first->second;
}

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

void restore(const std::string& from, const std::string& to) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Null offsets make each call go on from the descriptors' own positions, at most 1 GiB at a
    // time, until a call copies nothing.
    while (copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0) > 0) {
    }
    fsync(out);
    ::close(out);
    ::close(in);
}

void BenchConsole::write(std::string_view bytes) {
    written += bytes.size();
    // A default time_point marks a key with no write yet, so only the first write after a key is
    // noted. Output before the first key has no slot and is just counted.
    if (!first_write.empty() && first_write.back() == Clock::time_point{}) {
        first_write.back() = Clock::now();
    }
}

unsigned char BenchConsole::next_key() {
    // The request is noted before the script is checked, so even the one that ends the run has a
    // time, and a timed last key still has an end to measure to.
    asked.push_back(Clock::now());
    first_write.emplace_back();
    if (next >= script.size()) throw platform::InputClosed{};
    return static_cast<unsigned char>(script[next++]);
}

Script& Script::type(std::string_view utf8) {
    keys += platform::cp852_from_utf8(utf8);
    return *this;
}

Script& Script::key(char code) {
    keys += code;
    return *this;
}

Script& Script::timed(char code) {
    // The index of the key about to be appended: type("A").timed(ENTER) marks 1. The same index
    // serves for BenchConsole's asked and first_write, since a key is one byte of the script.
    marks.push_back(keys.size());
    return key(code);
}

Run run_screen(const std::function<void()>& screen, const Script& script) {
    BenchConsole console;
    console.script = script.keys;
    platform::attach_console(&console, 80, 25);
    const auto begin = Clock::now();
    try {
        screen();
    } catch (const platform::InputClosed&) {
    }
    platform::attach_console(nullptr, 80, 25);
    Run run;
    if (!console.asked.empty()) run.to_first_key_ms = milliseconds(console.asked[0] - begin);
    for (const std::size_t mark : script.marks) {
        // A marked key is handed over at asked[mark] and its work ends at asked[mark + 1]. A
        // screen that returned without asking again leaves no end, so the mark gives no sample and
        // work_ms can be shorter than marks.
        if (mark + 1 >= console.asked.size()) continue;
        run.work_ms.push_back(milliseconds(console.asked[mark + 1] - console.asked[mark]));
        const auto first = console.first_write[mark];
        run.first_write_ms.push_back(first == Clock::time_point{}
                                         ? run.work_ms.back()
                                         : milliseconds(first - console.asked[mark]));
    }
    return run;
}

std::string work_folder() {
    static const WorkFolder folder;
    return folder.path;
}

std::string state_folder() {
    return work_folder() + "/state";
}

std::string self_path() {
    return fs::read_symlink("/proc/self/exe").string();
}

ChildRun run_child(const std::vector<std::string>& arguments, bool keep_output) {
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
    ChildRun run;
    char buffer[4096];
    // The end of the output is seen only once no write end is open, which is why the parent closes
    // its own copy first. Reading to the end before waitpid keeps a child that fills the pipe from
    // blocking while it is waited for.
    for (ssize_t got; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        run.printed.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    run.ms = milliseconds(Clock::now() - begin);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

double peak_memory() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    double kilobytes = 0;
    while (status && std::fgets(line, sizeof line, status)) {
        // The kernel gives the figure in kB: for "VmHWM: 20480 kB" atof skips the spaces and stops
        // at the unit, and 20480 / 1024 gives 20 MB.
        if (std::strncmp(line, "VmHWM:", 6) == 0) kilobytes = std::atof(line + 6);
    }
    if (status) std::fclose(status);
    return kilobytes / 1024.0;
}

void add_once_operation(const std::string& name, OnceOperation operation) {
    once_operations()[name] = std::move(operation);
}

double peak_memory_of(const std::string& operation, long entries, const std::string& folder) {
    // With the program's path these make the five arguments main tests for. atof reads the start
    // of the output, so a measured operation must print nothing to standard output; a child that
    // fails to start gives 0.
    return std::atof(
        run_child({self_path(), "--peak-memory", operation, std::to_string(entries), folder})
            .printed.c_str());
}

// Runs one operation once in this process (a fresh one) and prints its peak memory in MB.
int measure_once(const std::string& name, long entries, const std::string& folder) {
    fs::current_path(folder);
    const auto found = once_operations().find(name);
    // A name not in the table, such as "none", runs nothing, which leaves the idle figure.
    if (found != once_operations().end()) found->second(entries);
    std::printf("%.2f\n", peak_memory());
    return 0;
}

}  // namespace bench

int main(int argc, char** argv) {
    // Handled before state_folder is called, so that the child makes no work folder of its own
    // here.
    if (argc == 5 && std::string_view(argv[1]) == "--peak-memory") {
        return bench::measure_once(argv[2], std::atol(argv[3]), argv[4]);
    }
    // The program's state (its device id, its count of unsaved answers) goes to the
    // benchmark's own folder; a child measuring memory inherits it.
    const std::string state = bench::state_folder();
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("LOCALAPPDATA", state.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
