// What the benchmarks share: the generated dictionaries, the anchors every operation is set
// against, a terminal that reads scripted keys and notes when each was asked for, the work
// folder, child processes, and peak memory.
//
// Generated data stays in the system's temporary folder for later runs, each file written
// under another name and renamed when whole, so that a run cut short never leaves a part of
// one for the next run to take. The work folder and the program's state folder (XDG_STATE_HOME,
// LOCALAPPDATA) are the benchmark's own, removed when it ends: nothing touches the user's.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "learning/seeded_draws.hpp"
#include "platform/console.hpp"

namespace bench {

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration);

// The median of `samples` (0 when there is none).
double median(std::vector<double> samples);

// A small deterministic generator, the same on every system.
class Generator {
  public:
    explicit Generator(std::uint64_t seed) : draws_(seed) {}
    std::uint64_t next() { return draws_.next(); }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

  private:
    learning::SeededDraws draws_;
};

// ---------------------------------------------------------------- the dictionaries

// Words the searches look for: one English word stored three times, one stored once, and
// one Polish meaning held by every hundredth entry.
inline constexpr const char* few_english = "Quillbrook";
inline constexpr const char* unique_english = "Lanternfish";
inline constexpr const char* many_polish = "Zamek";

// The path of the generated dictionary of `entries` entries, written the first time it is
// asked for: syllable-built English words and Polish meanings with Polish letters.
const std::string& dictionary(long entries);

// Writes `bytes` to `path` through a file of another name, renamed when whole.
void write_whole(const std::string& path, std::string_view bytes);

// ---------------------------------------------------------------- the anchors

// A sequential read() of the whole file, as cat does; in ms.
double read_anchor(const std::string& path);

// Copies `from` to `to`, synced, so that no writeback of it runs while a timed operation
// syncs its own file.
void restore(const std::string& from, const std::string& to);

// ---------------------------------------------------------------- driving the screens

// A terminal that counts what it is sent and reads keys from a script, noting when the
// program asked for each key and when it first wrote after it.
class BenchConsole final : public platform::ConsoleDevice {
  public:
    Output output() const override { return Output::terminal; }
    void write(std::string_view bytes) override;
    unsigned char next_key() override;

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
    Script& type(std::string_view utf8);
    Script& key(char code);
    Script& timed(char code);
};

inline constexpr char ENTER = '\r';
inline constexpr char ESC = '\x1b';
inline constexpr char TAB = '\t';

struct Run {
    std::vector<double> work_ms;         // per mark: from the key to the next key asked for
    std::vector<double> first_write_ms;  // per mark: from the key to the first write
    double to_first_key_ms = 0;          // from the start of the screen to the first key asked
};

// Runs `screen` on a BenchConsole of 80 x 25 fed `script`, until the screen returns or the
// script runs out.
Run run_screen(const std::function<void()>& screen, const Script& script);

// ---------------------------------------------------------------- processes and memory

// The folder the benchmarks work in, made at the first call and removed when they end.
std::string work_folder();

// The program's state folder for the benchmarks (XDG_STATE_HOME, LOCALAPPDATA): inside the
// work folder. Set in the environment before any benchmark runs.
std::string state_folder();

std::string self_path();

// What a child process did: how long it ran in ms, and what it printed (when kept).
struct ChildRun {
    double ms = 0;
    std::string printed;
};

// Runs `arguments` as a child process, input /dev/null, output kept (or sent to /dev/null,
// as for a tool whose output is not the point).
ChildRun run_child(const std::vector<std::string>& arguments, bool keep_output = true);

// This process's peak resident memory in MB. (That of a child, as wait4 gives it, is no
// measure: a child started by vfork or fork counts the parent's memory too.)
double peak_memory();

// Operations whose peak memory a fresh process of this program measures: the child runs
// the operation named, with the size and in the folder given, once, and prints its peak.
using OnceOperation = std::function<void(long entries)>;
void add_once_operation(const std::string& name, OnceOperation operation);

// The peak memory in MB of a fresh process of this program doing `operation` once ("none":
// nothing).
double peak_memory_of(const std::string& operation, long entries, const std::string& folder);

}  // namespace bench
