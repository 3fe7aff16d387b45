// Fault trials: every file-changing operation of the built program, on its screens or as a
// companion command (import), cut off by SIGKILL at each of its write-side calls in turn, and
// with each call in turn failing with ENOSPC and with EIO.
//
// A preloaded library (fault_shim.cpp) counts the program's write-side calls and acts on the
// one a trial names; it also tells when the program waits for a key, which is how the trial
// steps through the screens without fixed sleeps. A first, undisturbed run of an operation
// counts its calls and must leave exactly the files the operation is meant to leave. Then,
// for every call:
//   - after the trial and one more start of the program (left with ESC at once), every file
//     in the working folder, Moje/, BAK/ and the program's state folder (XDG_STATE_HOME, a
//     folder of the trial's own) is byte for byte its old or its new version;
//   - FileList.ini lists exactly the dictionaries in Moje/;
//   - no temporary file (a hidden ".Name.XXXXXX") is left anywhere;
//   - a failed call is reported: the screen at the program's next key wait shows an error
//     (a companion command ends with status 1 and its report on the terminal).
// Operations that answer questions (a learning session, the quiz) append to this device's
// review log, which is checked line by line instead, after one more answer given at the next
// start: its earlier whole lines kept, then only whole lines, the answers of the operation
// (a first part of them after a kill, all but the one whose append failed after a failed
// call) and the one more answer. A failed append is shown on the learning session's card and
// the session goes on; the quiz shows nothing (its screens are byte for byte those of the
// undisturbed run) and counts the answer as unsaved; an answer it can neither save nor count
// is said on its last screen, and then only that differs. What a failure makes the program
// write besides is killed and failed too, and a write to the log is cut short in the middle,
// the rest of it failing or killed. One session starts without a device id, so that making
// the id is tried too: where it cannot be kept, the screen says so and the run's answers go to
// a log of its own, and no log is ever left empty. A session's corrections of an answer just
// given (F8, F9) are lines of the log as its answers are, and never stand without the answer.
// Each operation prints its counts: calls, trials and failed trials, with every failure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/pty_program.hpp"

namespace {

namespace fs = std::filesystem;

// Every wait ends when what it waits for happens; only a program that hangs waits this long.
using test::give_up_ms;
const std::string ESC = "\x1b";
// Enough ESC to leave any screen the operations reach, error screens included.
const std::string leave_keys(8, '\x1b');

long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// ---------------------------------------------------------------------------------------
// Files

// The regular files of a working folder by path (hidden temporaries apart), and the hidden
// files found anywhere in it.
struct Snapshot {
    std::map<std::string, std::string> files;
    std::vector<std::string> hidden;
};

// Where the files of the program's state folder stand among the working folder's: a path
// that begins with this is under XDG_STATE_HOME ("(state)/trelvik/device").
const std::string state_prefix = "(state)/";

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The files under `root`, their paths given `prefix`.
void take_snapshot(const fs::path& root, const std::string& prefix, Snapshot& shot) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = prefix + fs::relative(it->path(), root).generic_string();
        if (it->path().filename().string().starts_with(".")) {
            shot.hidden.push_back(relative);
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) shot.files[relative] = read_all(it->path());
    }
}

Snapshot snapshot(const fs::path& working, const fs::path& state) {
    Snapshot shot;
    take_snapshot(working, "", shot);
    take_snapshot(state, state_prefix, shot);
    return shot;
}

using Files = std::map<std::string, std::string>;

const std::string header("\0TRELVIK_BASE_FILE\0", 19);

std::string record(const std::string& polish, const std::string& english) {
    return static_cast<char>(polish.size() + 1) + polish + '\0' +
           static_cast<char>(english.size() + 1) + english + '\0';
}

std::string settings(bool kopie) {
    std::string bytes(17, '\0');
    bytes[15] = kopie ? '\1' : '\0';
    return bytes;
}

const std::string baza =
    header + record("Kot", "Cat") + record("Pies", "Dog") + record("Ryba", "Fish");
const std::string ptaki = header + record("Sowa", "Owl") + record("Orzel", "Eagle");

// The working folder every trial starts from: both built-in dictionaries, two user
// dictionaries, and older backups of two of them; and a device id of its own, so that the
// name of the device's review log is known.
Files starting_files(bool kopie) {
    return {
        {state_prefix + "trelvik/device", "trial-device\n"},
        // Silent: the sessions are answered by keys, with no voice's note in between.
        {state_prefix + "trelvik/sound", "sound off\nvoice en-gb\n"},
        {"Settings.stg", settings(kopie)},
        {"Baza.dat", baza},
        {"Word_Base.dat", header + record("Dom", "House")},
        {"FileList.ini", "Moje/Ptaki.dat\r\nMoje/Ryby.dat\r\n"},
        {"Moje/Ptaki.dat", ptaki},
        {"Moje/Ryby.dat", header + record("Szczupak", "Pike")},
        {"BAK/Baza.dat.BAK", header + record("Kot", "Cat")},
        {"BAK/Ptaki.dat.BAK", header + record("Sowa", "Owl")},
    };
}

void lay_out(const fs::path& working, const fs::path& state, const Files& files) {
    fs::create_directories(working / "Moje");
    fs::create_directories(working / "BAK");
    fs::create_directories(state);
    for (const auto& [path, bytes] : files) {
        if (path.starts_with(state_prefix)) {
            write_all(state / path.substr(state_prefix.size()), bytes);
        } else {
            write_all(working / path, bytes);
        }
    }
}

std::string printable(const std::string& bytes) {
    std::string out;
    for (const unsigned char c : bytes) {
        if (c >= 32 && c < 127) {
            out += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            out += code;
        }
    }
    return out;
}

// Which version a file is in: "old", "new", or a description of what it is instead.
std::optional<std::string> torn_file(const std::string& path, const Files& before,
                                     const Files& after, const Files& now) {
    auto version = [](const Files& files, const std::string& p) -> std::optional<std::string> {
        const auto it = files.find(p);
        return it == files.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
    const auto found = version(now, path);
    if (found == version(before, path) || found == version(after, path)) return std::nullopt;
    if (!found) return path + " is missing";
    std::string problem =
        path + " is neither old nor new (" + std::to_string(found->size()) + " bytes";
    if (!found->empty() && found->size() <= 64) problem += ": " + printable(*found);
    return problem + ")";
}

// The catalogue's lines against the dictionaries in Moje/.
std::vector<std::string> catalogue_disagreements(const Files& now) {
    std::set<std::string> listed;
    if (const auto it = now.find("FileList.ini"); it != now.end()) {
        std::istringstream lines(it->second);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) listed.insert(line);
        }
    }
    std::set<std::string> present;
    for (const auto& entry : now) {
        if (entry.first.starts_with("Moje/")) present.insert(entry.first);
    }
    std::vector<std::string> problems;
    for (const auto& path : listed) {
        if (!present.contains(path))
            problems.push_back("FileList.ini lists " + path + ", which is missing");
    }
    for (const auto& path : present) {
        if (!listed.contains(path)) problems.push_back(path + " is not in FileList.ini");
    }
    return problems;
}

// ---------------------------------------------------------------------------------------
// Running the program

std::vector<std::string> environment_without_trial() {
    std::vector<std::string> kept;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view text(*variable);
        if (text.starts_with("LD_PRELOAD=") || text.starts_with("TRELVIK_TRIAL_") ||
            text.starts_with("TERM=") || text.starts_with("XDG_STATE_HOME=")) {
            continue;
        }
        kept.emplace_back(text);
    }
    kept.emplace_back("TERM=xterm-256color");
    return kept;
}

// The program tried: the one built with the trials, or another build of it named by
// TRELVIK_TRIAL_PROGRAM.
std::string program_path() {
    const char* other = std::getenv("TRELVIK_TRIAL_PROGRAM");
    return other != nullptr && *other != '\0' ? other : TRELVIK_PROGRAM;
}

struct Call {
    long number = 0;
    std::string text;  // the call and what it acts on
};

// The program running in a pseudo-terminal of 80 by 25 under the shim, which tells when it
// waits for a key and acts on the call that `fault` names, if any; in `directory`, with
// `state` as its state folder.
class Program {
  public:
    struct Fault {
        long at = 0;         // the counted call to act on; 0: none
        std::string action;  // "kill", "ENOSPC", "EIO", or "short" (a write of half its bytes)
        long also_at = 0;    // a later call to act on as well; 0: none
        std::string also_action = {};
        std::string what = {};  // the call at `at` as the undisturbed run made it
    };

    Program(const fs::path& directory, const fs::path& state, const Fault& fault,
            const std::vector<std::string>& arguments = {}) {
        int events[2] = {-1, -1};
        if (pipe2(events, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the events");
        std::vector<std::string> environment = environment_without_trial();
        environment.push_back(std::string("LD_PRELOAD=") + TRELVIK_FAULT_SHIM);
        environment.push_back("TRELVIK_TRIAL_EVENTS=" + std::to_string(events[1]));
        environment.push_back("TRELVIK_TRIAL_AT=" + std::to_string(fault.at));
        environment.push_back("TRELVIK_TRIAL_ACTION=" + fault.action);
        environment.push_back("TRELVIK_TRIAL_ALSO_AT=" + std::to_string(fault.also_at));
        environment.push_back("TRELVIK_TRIAL_ALSO_ACTION=" + fault.also_action);
        environment.push_back("XDG_STATE_HOME=" + state.string());
        std::vector<std::string> words{program_path()};
        words.insert(words.end(), arguments.begin(), arguments.end());
        terminal_.emplace(words, directory.string(),
                          test::PtyStart{80, 25, std::move(environment), {events[1]}});
        close(events[1]);
        if (!terminal_->started()) {
            close(events[0]);
            throw std::runtime_error("cannot start the program on a pseudo-terminal");
        }
        events_ = events[0];
        fcntl(events_, F_SETFL, O_NONBLOCK);
    }

    // Killed, when it still runs, as the terminal is closed.
    ~Program() {
        if (events_ >= 0) close(events_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void send(const std::string& keys) {
        waits_at_send_ = waits_;
        if (terminal_open_) terminal_->send(keys);
    }

    // Waits until the program waits for a key again after the last keys sent (true) or has
    // ended (false). Gives up, killing it, when neither happens in time.
    bool wait_key_or_end() {
        const long long deadline = now_ms() + give_up_ms;
        while (waits_ <= waits_at_send_ && !ended()) {
            const long long left = deadline - now_ms();
            if (left <= 0) {
                hung_ = true;
                kill(terminal_->pid(), SIGKILL);
                reap();
                return false;
            }
            pump(static_cast<int>(std::min<long long>(left, 100)));
        }
        waits_at_send_ = waits_;
        return !ended();
    }

    // What is on the window now: the output since the last clear. What the program wrote
    // before it waited may still be on its way through the terminal: this reads all of it.
    std::string screen() {
        const long long deadline = now_ms() + give_up_ms;
        while (static_cast<long>(output().size()) < shown_ && !ended() && now_ms() < deadline) {
            pump(100);
        }
        const std::string& written = terminal_->output();
        const auto clear = written.rfind("\x1b[2J");
        return clear == std::string::npos ? written : written.substr(clear);
    }

    // Sends ESC until the program ends; false when it would not end.
    bool leave() {
        for (int round = 0; round < 4 && !ended(); ++round) {
            send(leave_keys);
            wait_key_or_end();
        }
        if (ended()) return true;
        kill(terminal_->pid(), SIGKILL);
        reap();
        return false;
    }

    // Everything the program wrote to the terminal; all of it once the program has ended.
    const std::string& output() const { return terminal_->output(); }
    bool ended() const { return status_.has_value(); }
    bool hung() const { return hung_; }
    std::optional<int> status() const { return status_; }
    const std::vector<Call>& calls() const { return calls_; }
    long injected() const { return injected_; }
    const std::vector<std::string>& stdio() const { return stdio_; }

  private:
    // Reads what the program wrote and told within `timeout_ms`.
    void pump(int timeout_ms) {
        if (ended()) return;
        if (!terminal_open_ && events_ < 0) {
            reap();
            return;
        }
        pollfd fds[2] = {{terminal_open_ ? terminal_->terminal() : -1, POLLIN, 0},
                         {events_, POLLIN, 0}};
        if (poll(fds, 2, timeout_ms) <= 0) return;
        if (fds[0].revents != 0 && !terminal_->read_output(0)) {
            terminal_open_ = false;  // EIO: the program's side is closed
        }
        if (fds[1].revents != 0) {
            char bytes[4096];
            const ssize_t n = read(events_, bytes, sizeof bytes);
            if (n > 0) {
                events_text_.append(bytes, static_cast<std::size_t>(n));
                take_events();
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                close(events_);
                events_ = -1;
            }
        }
        if (!terminal_open_ && events_ < 0) reap();
    }

    void take_events() {
        for (auto end = events_text_.find('\n'); end != std::string::npos;
             end = events_text_.find('\n')) {
            const std::string line = events_text_.substr(0, end);
            events_text_.erase(0, end + 1);
            if (line.starts_with("W ")) {
                ++waits_;
                shown_ = std::strtol(line.c_str() + 2, nullptr, 10);
            } else if (line.starts_with("C ")) {
                char* rest = nullptr;
                const long number = std::strtol(line.c_str() + 2, &rest, 10);
                calls_.push_back({number, std::string(rest + 1)});
            } else if (line.starts_with("I ")) {
                injected_ = std::strtol(line.c_str() + 2, nullptr, 10);
            } else if (line.starts_with("S ")) {
                stdio_.push_back(line.substr(2));
            }
        }
    }

    void reap() {
        if (!status_) status_ = terminal_->wait_exit();
    }

    std::optional<test::PtyProgram> terminal_;
    bool terminal_open_ = true;
    int events_ = -1;
    std::optional<int> status_;
    bool hung_ = false;
    std::string events_text_;
    long waits_ = 0;
    long shown_ = 0;  // bytes the program had written to the terminal at its last key wait
    long waits_at_send_ = 0;
    std::vector<Call> calls_;
    long injected_ = 0;
    std::vector<std::string> stdio_;
};

// Whether a screen shows a failure: `own_sign` when one is given, else any of the texts of the
// program's error screens, as the terminal shows them, or the light red of its failure screens.
bool shows_failure(const std::string& screen, const std::string& own_sign = {}) {
    if (!own_sign.empty()) return screen.find(own_sign) != std::string::npos;
    static const char* const signs[] = {
        "NIE BYŁO MOŻLIWE", "NIE STWORZYŁ", "BŁĄD",       "Nie można",
        "Brak dostępu",     "uszkodzony",   "\x1b[0;91m",
    };
    return std::any_of(std::begin(signs), std::end(signs),
                       [&](const char* sign) { return screen.find(sign) != std::string::npos; });
}

bool exited_cleanly(const std::optional<int>& status) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

// ---------------------------------------------------------------------------------------
// Operations

struct Operation {
    std::string name;
    bool kopie = false;
    // What differs from the usual starting files; nothing for most operations.
    std::function<void(Files&)> arrange = nullptr;
    // Keys, in steps that each end where the program waits for a key. The last step before
    // the program's writes ends with the key that starts them.
    std::vector<std::string> steps = {};
    // What the operation does to the starting files.
    std::function<void(Files&)> change = nullptr;
    // For a companion command: its arguments. It is run with them, without keys, and ends
    // by itself: with status 0, or with 1 and its report on the terminal when a call failed.
    std::vector<std::string> command = {};
    // For a session started from the command line (learn): its arguments; its keys are sent
    // as for the screens.
    std::vector<std::string> arguments = {};
    // What the screen shows after a failed call; empty: any of the program's error screens.
    std::string failure_sign = {};
    // A failed call is not shown at all: the screens are exactly those of the undisturbed run.
    bool silent = false;
    // The answers the operation appends to this device's review log, each as its four middle
    // fields ("A\tpl\tCat\t3"), in order. An operation with answers goes on after a failed
    // call to its end, and the next start of the program answers one more question.
    std::vector<std::string> answers = {};
    // The device has no id yet: the operation makes it, and its log's name is the id's. Where
    // the id cannot be kept, the session says so before its first card (id_notice), and a key
    // is sent past that screen.
    bool makes_device_id = false;
    // What a failed call leaves besides, over `change` (the quiz counts an unsaved answer).
    std::function<void(Files&)> failed_change = nullptr;
};

Files starting_files(const Operation& operation) {
    Files files = starting_files(operation.kopie);
    if (operation.arrange) operation.arrange(files);
    return files;
}

void replace_first(std::string& text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

// No user dictionary yet: no catalogue, an empty Moje/.
void without_user_dictionaries(Files& f) {
    f.erase("FileList.ini");
    f.erase("Moje/Ptaki.dat");
    f.erase("Moje/Ryby.dat");
}

// Ptaki as the only user dictionary.
void one_user_dictionary(Files& f) {
    f["FileList.ini"] = "Moje/Ptaki.dat\r\n";
    f.erase("Moje/Ryby.dat");
}

// Rows for an import, and the entries they give.
void with_rows(Files& f) {
    f["rows.tsv"] = "fly\tmucha\nBee\tPszczola\tTrutka\n";
}
const std::string imported_records = record("Mucha", "Fly") + record("Pszczola Trutka", "Bee");

// This device's review log, and the first line of every log; the id's file.
const std::string own_log = "Nauka/trial-device.log";
const std::string device_file = state_prefix + "trelvik/device";
const std::string log_first_line = "# trelvik review log, format 1\n";

// Logs of this device and of another one that shares the folder. The other device has
// reviewed Cat as this one has, so that card is due first; this device's last line was cut
// short by a kill and must go at its next append.
void with_logs(Files& f) {
    f[own_log] = log_first_line + "1600000000000\tA\tpl\tCat\t3\t1500\n1600000300000\tA\tpl\tCa";
    f["Nauka/other-device.log"] =
        log_first_line +
        "1600000100000\tA\tpl\tCat\t3\t2100\n1600000200000\tPtaki\ten\tOwl\t1\t0\n";
}

// A learning session in Baza.dat (Cat, Dog, Fish), both directions, its new cards in file
// order: the first card, Cat, is answered right, the second, Dog, wrong; ESC at the third,
// then the key of the end screen.
const std::vector<std::string> learn_steps = {"kot\r", " ", "xyz\r", " ", ESC, " "};
std::vector<std::string> with_key_first(std::vector<std::string> steps) {
    steps.insert(steps.begin(), " ");
    return steps;
}
const std::vector<std::string> learn_answers = {"A\tpl\tCat\t3", "A\tpl\tDog\t1"};
// The same after with_logs: Cat was answered in Polish on an earlier day, so its English card
// comes first of all, and its Polish one, due, waits for the next day.
const std::vector<std::string> learn_steps_after_logs = {"cat\r", " ", "xyz\r", " ", ESC, " "};
const std::vector<std::string> learn_answers_after_logs = {"A\ten\tCat\t3", "A\tpl\tDog\t1"};
const std::string unsaved_message = "ODPOWIEDŹ NIE ZOSTAŁA ZAPISANA!!!";
// What a session says of an answer or of its correction that could not be saved; F8 and F9,
// the keys that correct the answer just given.
const std::string correction_sign = "NIE ZOSTAŁA ZAPISANA!!!";
const std::string F8 = "\x1b[19~";
const std::string F9 = "\x1b[20~";
const std::string id_notice = "NIE MOŻNA ZACHOWAĆ IDENTYFIKATORA URZĄDZENIA";
// What the quiz says of answers it could neither save nor count, for `count` of them.
std::string uncounted_message(long count) {
    return "Z TESTU NIE ZAPISANO " + std::to_string(count) + " ODPOWIEDZI";
}

// A quiz answer the log cannot take is counted in the state folder.
void one_unsaved_answer(Files& f) {
    f[state_prefix + "trelvik/unsaved"] = "1\n";
}

// One more answer, after every trial of an operation that logs: a wrong Polish answer to
// House in Word_Base.dat. Its append must cut off a line that a kill left short.
const std::vector<std::string> follow_up_steps = {"3", "B\r", "x\r", ESC, ESC};
const std::string follow_up_answer = "B\tpl\tHouse\t1";

const std::vector<Operation>& operations() {
    static const std::vector<Operation> all = {
        {"add_to_main",
         false,
         nullptr,
         {"11", "fly\r", "mucha\r"},
         [](Files& f) { f["Baza.dat"] += record("Mucha", "Fly"); }},
        {"add_to_main_with_backup",
         true,
         nullptr,
         {"11", "fly\r", "mucha\r"},
         [](Files& f) {
             f["BAK/Baza.dat.BAK"] = f["Baza.dat"];
             f["Baza.dat"] += record("Mucha", "Fly");
         }},
        {"add_to_main_with_backup_and_no_catalogue",
         true,
         without_user_dictionaries,
         {"11", "fly\r", "mucha\r"},
         [](Files& f) {
             f["BAK/Baza.dat.BAK"] = f["Baza.dat"];
             f["Baza.dat"] += record("Mucha", "Fly");
         }},
        {"add_to_user",
         false,
         nullptr,
         {"13", "1\r", "falcon\r", "sokol\r"},
         [](Files& f) { f["Moje/Ptaki.dat"] += record("Sokol", "Falcon"); }},
        {"add_to_user_with_backup",
         true,
         nullptr,
         {"13", "1\r", "falcon\r", "sokol\r"},
         [](Files& f) {
             f["BAK/Ptaki.dat.BAK"] = f["Moje/Ptaki.dat"];
             f["Moje/Ptaki.dat"] += record("Sokol", "Falcon");
         }},
        {"create_user_dictionary",
         false,
         nullptr,
         {"14", "Owady\r", "fly\r", "mucha\r"},
         [](Files& f) {
             f["FileList.ini"] += "Moje/Owady.dat\r\n";
             f["Moje/Owady.dat"] = header + record("Mucha", "Fly");
         }},
        {"create_first_user_dictionary_with_backup",
         true,
         without_user_dictionaries,
         {"14", "Owady\r", "fly\r", "mucha\r"},
         [](Files& f) {
             f["FileList.ini"] = "Moje/Owady.dat\r\n";
             f["Moje/Owady.dat"] = header + record("Mucha", "Fly");
             f["BAK/Owady.dat.BAK"] = "";  // the new dictionary as it was before its first entry
         }},
        {"delete_last_user_dictionary",
         false,
         one_user_dictionary,
         {"10", "1\r", " "},
         [](Files& f) {
             f.erase("FileList.ini");
             f.erase("Moje/Ptaki.dat");
         }},
        {"delete_user_dictionary",
         false,
         nullptr,
         {"10", "1\r", " "},
         [](Files& f) {
             f["FileList.ini"] = "Moje/Ryby.dat\r\n";
             f.erase("Moje/Ptaki.dat");
         }},
        {"modify_entry",
         false,
         nullptr,
         {"18", "1\r", "owl\r", "owlet\r", "sowka\r", " "},
         [](Files& f) {
             f["BAK/Ptaki.dat.BAK"] = f["Moje/Ptaki.dat"];
             replace_first(f["Moje/Ptaki.dat"], record("Sowa", "Owl"), record("Sowka", "Owlet"));
         }},
        {"delete_entry",
         false,
         nullptr,
         {"19", "A\r", "dog\r", " "},
         [](Files& f) { replace_first(f["Baza.dat"], record("Pies", "Dog"), ""); }},
        {"save_options",
         false,
         nullptr,
         {"4", "1", ESC},
         [](Files& f) { f["Settings.stg"][0] = '\1'; }},
        {"import_into_main",
         false,
         with_rows,
         {},
         [](Files& f) {
             f["BAK/Baza.dat.BAK"] = f["Baza.dat"];
             f["Baza.dat"] += imported_records;
         },
         {"import", "rows.tsv", "A"}},
        {"import_into_new_user_dictionary",
         false,
         with_rows,
         {},
         [](Files& f) {
             f["FileList.ini"] += "Moje/Owady.dat\r\n";
             f["Moje/Owady.dat"] = header + imported_records;
         },
         {"import", "rows.tsv", "Owady"}},
        {.name = "learn_new_cards",
         .steps = learn_steps,
         .change = [](Files&) {},
         .arguments = {"learn", "A", "--order", "file"},
         .failure_sign = unsaved_message,
         .answers = learn_answers},
        {.name = "learn_with_logs_and_unsaved_quiz_answers",
         .arrange =
             [](Files& f) {
                 with_logs(f);
                 f[state_prefix + "trelvik/unsaved"] = "2\n";
             },
         // The count of the quiz's unsaved answers is shown, and cleared, before the first card.
         .steps = with_key_first(learn_steps_after_logs),
         .change = [](Files& f) { f.erase(state_prefix + "trelvik/unsaved"); },
         .arguments = {"learn", "A", "--order", "file"},
         .failure_sign = unsaved_message,
         .answers = learn_answers_after_logs},
        {.name = "learn_making_the_device_id",
         .arrange = [](Files& f) { f.erase(device_file); },
         .steps = learn_steps,
         .change = [](Files&) {},
         .arguments = {"learn", "A", "--order", "file"},
         .failure_sign = unsaved_message,
         .answers = learn_answers,
         .makes_device_id = true},
        // F8 after a wrong answer to Cat: the answer, then its override.
        {.name = "learn_right_after_all",
         .steps = {"xyz\r", F8, " ", ESC, " "},
         .change = [](Files&) {},
         .arguments = {"learn", "A", "--order", "file"},
         .failure_sign = correction_sign,
         .answers = {"A\tpl\tCat\t1", "override\tA\tpl\tCat\t3"}},
        // F9 after a wrong answer to Cat: the answer, then its undo; ESC at Cat asked again.
        {.name = "learn_taken_back",
         .steps = {"xyz\r", F9, ESC, " "},
         .change = [](Files&) {},
         .arguments = {"learn", "A", "--order", "file"},
         .failure_sign = correction_sign,
         .answers = {"A\tpl\tCat\t1", "undo\tA\tpl\tCat"}},
        {.name = "quiz_polish_logged",
         .steps = {"3", "B\r", "dom\r", ESC, ESC},
         .change = [](Files&) {},
         .silent = true,
         .answers = {"B\tpl\tHouse\t3"},
         .failed_change = one_unsaved_answer},
        {.name = "quiz_english_logged",
         .arrange = with_logs,
         .steps = {"2", "B\r", "x\r", ESC, ESC},
         .change = [](Files&) {},
         .silent = true,
         .answers = {"B\ten\tHouse\t1"},
         .failed_change = one_unsaved_answer},
    };
    return all;
}

// ---------------------------------------------------------------------------------------
// Trials

struct Summary {
    std::string operation;
    std::size_t calls = 0;
    std::map<std::string, std::pair<int, int>> by_action;  // trials, failed
    std::vector<std::string> failures;
    std::vector<std::string> after_failure;  // the calls a failed call at the first one brings
};

std::vector<Summary>& summaries() {
    static std::vector<Summary> all;
    return all;
}

// Where the trials' working folders go: /dev/shm when there is one. A trial is about what a
// process leaves behind when it dies or a call fails, not about the disk, and syncs on a
// memory file system cost nothing.
fs::path scratch_root() {
    std::error_code error;
    if (fs::is_directory("/dev/shm", error) && access("/dev/shm", W_OK | X_OK) == 0) {
        return "/dev/shm";
    }
    return fs::temp_directory_path();
}

// A trial's own folders: the working folder the program runs in, and its state folder
// beside it (never the user's own ~/.local/state).
class TrialFolder {
  public:
    TrialFolder() {
        std::string pattern = (scratch_root() / "trelvik-trial-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no trial folder");
        root_ = pattern;
    }
    ~TrialFolder() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    TrialFolder(const TrialFolder&) = delete;
    TrialFolder& operator=(const TrialFolder&) = delete;
    fs::path working() const { return root_ / "work"; }
    fs::path state() const { return root_ / "state"; }

  private:
    fs::path root_;
};

// A call as the report shows it: paths relative to the working folder, the state folder as
// "(state)", and the random part of a temporary file's name as XXXXXX, so that the calls of
// two runs compare.
std::string normalized(std::string text, const TrialFolder& folder) {
    const std::string state = fs::canonical(folder.state()).string();
    for (auto at = text.find(state); at != std::string::npos; at = text.find(state)) {
        text.replace(at, state.size(), state_prefix.substr(0, state_prefix.size() - 1));
    }
    const std::string root = fs::canonical(folder.working()).string();
    for (auto at = text.find(root); at != std::string::npos; at = text.find(root)) {
        const bool inside = text.compare(at + root.size(), 1, "/") == 0;
        text.replace(at, root.size() + (inside ? 1 : 0), inside ? "" : ".");
    }
    static const std::regex temporary(R"((^|[ /])(\.[^ /]+\.)[A-Za-z0-9]{6}$)");
    text = std::regex_replace(text, temporary, "$1$2XXXXXX");
    static const std::regex made_id(R"(Nauka/(\.?)[0-9a-f]{16}\.log)");
    text = std::regex_replace(text, made_id, "Nauka/$1(id).log");
    for (auto at = text.find(" ./"); at != std::string::npos; at = text.find(" ./"))
        text.erase(at + 1, 2);
    return text;
}

struct Outcome {
    std::vector<Call> calls;
    std::vector<std::string> problems;
    Files files;
    std::string output;  // what the program wrote to the terminal
};

// Where two outputs part, with a little of each from there.
std::string first_difference(const std::string& found, const std::string& expected) {
    const auto at = static_cast<std::size_t>(
        std::mismatch(found.begin(), found.end(), expected.begin(), expected.end()).first -
        found.begin());
    const std::size_t from = at < 40 ? 0 : at - 40;
    return "at byte " + std::to_string(at) + ", \"" + printable(found.substr(from, 120)) +
           "\" instead of \"" + printable(expected.substr(from, 120)) + "\"";
}

bool is_failure(const std::string& action) {
    return action == "ENOSPC" || action == "EIO";
}

// The four middle fields of an answer line (dictionary, direction, word, rating), when the
// line has six fields and its time and answer time are numbers.
std::optional<std::string> answer_fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        fields.push_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.push_back(line);
    const auto digits = [](std::string_view text) {
        return !text.empty() &&
               std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (fields.size() != 6 || !digits(fields[0]) || !digits(fields[5])) return std::nullopt;
    return std::string(fields[1]) + '\t' + std::string(fields[2]) + '\t' + std::string(fields[3]) +
           '\t' + std::string(fields[4]);
}

// A correction line of the learning session (override or undo: its first field, then the
// answer's time, dictionary, direction, word, an override's rating, and when it was made),
// when it is one: when it was made, and its fields but the times ("override\tA\tpl\tCat\t3").
std::optional<std::pair<long long, std::string>> correction_fields(std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos;) {
        fields.emplace_back(line.substr(0, tab));
        line.remove_prefix(tab + 1);
    }
    fields.emplace_back(line);
    const bool override = fields.size() == 7 && fields[0] == "override";
    const bool undo = fields.size() == 6 && fields[0] == "undo";
    if (!override && !undo) return std::nullopt;
    const std::string& made = fields.back();
    if (made.empty() ||
        !std::all_of(made.begin(), made.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::string kept = fields[0];
    for (std::size_t i = 2; i + 1 < fields.size(); ++i) kept += '\t' + fields[i];
    return std::pair(std::stoll(made), kept);
}

// Whether a line of an operation's answers is a correction of the answer before it.
bool is_correction(const std::string& fields) {
    return fields.starts_with("override\t") || fields.starts_with("undo\t");
}

// How many of an operation's answers its log must hold after a trial.
enum class Kept {
    all,          // undisturbed
    first_part,   // killed: the answers before the kill, the one in its write perhaps too
    all_but_one,  // a failed call: every answer but the one that could not be saved
    // a failed call, and a later one killed or failing: cutting the line back may not happen
    all_but_one_or_all,
};

// Whether `path` is a log this device writes: its own, and when the operation makes the
// device's id, every log but the other device's (the id, and so the name, is made at random).
bool is_own_log(const std::string& path, const Operation& operation) {
    if (path == own_log) return true;
    return operation.makes_device_id && path.starts_with("Nauka/") && path.ends_with(".log") &&
           path != "Nauka/other-device.log";
}

// The answers this device's logs hold behind their whole lines of before (the first line in a
// new log), in time order, each as its four middle fields; or what is wrong with a log: a
// start that is not what it was, a cut line, a line that is no answer, no answer at all.
struct Appended {
    std::vector<std::string> answers;
    std::vector<std::string> problems;
};
Appended appended_answers(const Files& before, const Files& now, const Operation& operation) {
    Appended appended;
    std::vector<std::pair<long long, std::string>> timed;
    bool any = false;
    for (const auto& [path, text] : now) {
        if (!is_own_log(path, operation)) continue;
        any = true;
        const auto old_it = before.find(path);
        const std::string old = old_it == before.end() ? std::string() : old_it->second;
        const std::string old_whole = old.substr(0, old.rfind('\n') + 1);
        const std::string start = old_whole.empty() ? log_first_line : old_whole;
        std::string_view rest = text;
        if (!rest.starts_with(start)) {
            appended.problems.push_back(path + " does not begin with " + printable(start) + ": " +
                                        printable(std::string(rest.substr(0, 200))));
            continue;
        }
        rest.remove_prefix(start.size());
        if (rest.empty()) appended.problems.push_back(path + " holds no answer");
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            if (end == std::string_view::npos) {
                appended.problems.push_back(path +
                                            " ends in a cut line: " + printable(std::string(rest)));
                break;
            }
            const std::string_view line = rest.substr(0, end);
            const auto fields = answer_fields(line);
            if (const auto correction = fields ? std::nullopt : correction_fields(line)) {
                timed.push_back(*correction);
                rest.remove_prefix(end + 1);
                continue;
            }
            if (!fields) {
                appended.problems.push_back(
                    path + " holds a line that is no answer: " + printable(std::string(line)));
                break;
            }
            timed.emplace_back(std::stoll(std::string(line.substr(0, line.find('\t')))), *fields);
            rest.remove_prefix(end + 1);
        }
    }
    if (!any) appended.problems.push_back("no log of this device (" + own_log + ")");
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [time, fields] : timed) appended.answers.push_back(std::move(fields));
    return appended;
}

// This device's logs after a trial and the follow-up answer: their whole lines from before as
// they were (a line cut short may go), the first line when there were none, then whole answer
// lines only: those of the operation that `kept` asks for, and last the follow-up answer.
std::vector<std::string> own_log_problems(const Files& before, const Files& now,
                                          const Operation& operation, Kept kept) {
    const std::vector<std::string>& answers = operation.answers;
    Appended appended = appended_answers(before, now, operation);
    if (!appended.problems.empty()) return appended.problems;
    std::vector<std::string>& found = appended.answers;
    std::string listed;
    for (const auto& line : found) listed += " [" + printable(line) + "]";
    if (found.empty() || found.back() != follow_up_answer) {
        return {own_log + " does not end with the follow-up answer:" + listed};
    }
    found.pop_back();
    // The answers in order, one left out: an answer with the corrections that follow it (they
    // are never made of an answer that was not saved), or a correction.
    const auto all_but_one = [&] {
        for (std::size_t left_out = 0; left_out < answers.size(); ++left_out) {
            std::size_t after = left_out + 1;
            if (!is_correction(answers[left_out])) {
                while (after < answers.size() && is_correction(answers[after])) ++after;
            }
            std::vector<std::string> rest(answers.begin(), answers.begin() + left_out);
            rest.insert(rest.end(), answers.begin() + after, answers.end());
            if (found == rest) return true;
        }
        return false;
    };
    bool right = false;
    switch (kept) {
        case Kept::all:
            right = found == answers;
            break;
        case Kept::first_part:
            right = found.size() <= answers.size() &&
                    std::equal(found.begin(), found.end(), answers.begin());
            break;
        case Kept::all_but_one:
            right = all_but_one();
            break;
        case Kept::all_but_one_or_all:
            right = all_but_one() || found == answers;
            break;
    }
    if (right) return {};
    return {own_log + " holds other answers than expected:" + listed};
}

// The count of unsaved answers the state folder holds.
long unsaved_count(const Files& files) {
    const auto it = files.find(state_prefix + "trelvik/unsaved");
    return it == files.end() ? 0 : std::strtol(it->second.c_str(), nullptr, 10);
}

// One run of an operation, with or without a fault, followed by one more start of the
// program (which answers one more question after an operation that logs), and the checks of
// the files. `undisturbed` is the output of the undisturbed run, for a silent operation.
Outcome run_trial(const Operation& operation, const Program::Fault& fault, const Files* after,
                  const std::string* undisturbed = nullptr) {
    Outcome outcome;
    TrialFolder folder;
    const Files before = starting_files(operation);
    lay_out(folder.working(), folder.state(), before);
    // A write cut short is followed by a failure or a kill, at the call that writes the rest.
    const bool cut_short = fault.action == "short";
    const bool failing = is_failure(fault.action) || (cut_short && is_failure(fault.also_action));
    const bool killed = fault.action == "kill" || fault.also_action == "kill";
    // A failed call, then a later call (made because of it) killed or failing as well.
    const bool second_fault = is_failure(fault.action) && fault.also_at != 0;
    const bool logs = !operation.answers.empty();
    // In an operation that logs, a failed call outside an answer's saving (in Nauka/) loses no
    // answer, and the screens need not show it.
    const bool loses_answer = logs && fault.what.find(" Nauka") != std::string::npos;
    // A failed call while the device's id is made and kept in the state folder.
    const bool id_not_kept = operation.makes_device_id && failing &&
                             fault.what.find(" " + state_prefix + "trelvik") != std::string::npos;

    const bool command = !operation.command.empty();
    long injected = 0;
    {
        Program program(folder.working(), folder.state(), fault,
                        command ? operation.command : operation.arguments);
        bool reported = false;
        bool checked = false;
        // The screen at the first key wait after the failed call must show an error.
        auto check_report = [&] {
            if (failing && !checked && program.injected() != 0) {
                checked = true;
                reported = shows_failure(program.screen(), operation.failure_sign);
            }
        };
        bool running = program.wait_key_or_end();
        check_report();
        if (running && operation.makes_device_id &&
            program.screen().find(id_notice) != std::string::npos) {
            program.send(" ");
            running = program.wait_key_or_end();
        }
        for (const auto& keys : operation.steps) {
            // An operation that logs goes on after a failed call: the next answers are saved.
            if (!running || (failing && checked && !logs)) break;
            program.send(keys);
            running = program.wait_key_or_end();
            check_report();
            if (fault.action.empty() && running && !operation.silent &&
                shows_failure(program.screen(), operation.failure_sign)) {
                outcome.problems.push_back("an error screen without a failure: " +
                                           printable(program.screen()));
            }
        }
        if (running && !program.leave()) outcome.problems.push_back("the program would not end");
        if (command && failing && program.injected() != 0) {
            checked = true;
            reported = program.screen().find("trelvik: ") != std::string::npos;
        }
        injected = program.injected();
        outcome.output = program.output();
        outcome.calls = program.calls();
        for (auto& call : outcome.calls) call.text = normalized(call.text, folder);
        if (program.hung()) outcome.problems.push_back("the program stopped responding");
        if (!program.stdio().empty()) {
            outcome.problems.push_back("files written through stdio, which the count cannot see: " +
                                       program.stdio().front());
        }
        if (killed) {
            if (!program.status() || !WIFSIGNALED(*program.status())) {
                outcome.problems.push_back("the call was never reached");
            }
        } else if (command) {
            const int expected_status = failing && program.injected() != 0 ? 1 : 0;
            if (!program.status() || !WIFEXITED(*program.status()) ||
                WEXITSTATUS(*program.status()) != expected_status) {
                outcome.problems.push_back("the command did not end with status " +
                                           std::to_string(expected_status));
            }
            if (failing && program.injected() == 0) {
                outcome.problems.push_back("the call was never reached");
            } else if (failing && !reported) {
                outcome.problems.push_back("the failure was not reported");
            }
        } else {
            if (!exited_cleanly(program.status())) {
                outcome.problems.push_back("the program did not end normally");
            }
            if (failing && program.injected() == 0) {
                outcome.problems.push_back("the call was never reached");
            } else if (operation.silent) {
                // Checked with the files: only answers neither saved nor counted are said.
            } else if (operation.makes_device_id &&
                       (outcome.output.find(id_notice) != std::string::npos) != id_not_kept) {
                outcome.problems.push_back(id_not_kept
                                               ? "the device id was not kept, and not said so"
                                               : "the device id was kept, but said not to be");
            } else if (logs && !loses_answer) {
                // Whatever the screens say; that the session went on shows in the log.
            } else if (failing && !checked) {
                outcome.problems.push_back(
                    "the program ended without waiting for a key after the failure");
            } else if (failing && !reported) {
                outcome.problems.push_back("the failure was not reported on screen");
            }
        }
    }

    {
        Program next_start(folder.working(), folder.state(), {});
        bool running = next_start.wait_key_or_end();
        for (const auto& keys : logs ? follow_up_steps : std::vector<std::string>{}) {
            if (!running) break;
            next_start.send(keys);
            running = next_start.wait_key_or_end();
        }
        if (!next_start.ended() && !next_start.leave()) {
            outcome.problems.push_back("the next start would not end");
        }
        if (!exited_cleanly(next_start.status())) {
            outcome.problems.push_back("the next start did not end normally");
        }
    }

    const Snapshot shot = snapshot(folder.working(), folder.state());
    outcome.files = shot.files;
    for (const auto& hidden : shot.hidden) {
        outcome.problems.push_back("left over after the next start: " + hidden);
    }
    if (after != nullptr) {
        // After a failed call the files must be exactly what a failure leaves; a kill or a
        // second failure while that is written may leave them as they were without it.
        const Files* old_files = &before;
        const Files* new_files = after;
        Files failed_files;
        if (failing && injected != 0 && operation.failed_change) {
            failed_files = *after;
            operation.failed_change(failed_files);
            new_files = &failed_files;
            old_files = second_fault ? after : &failed_files;
        }
        std::set<std::string> paths;
        for (const Files* files : {&before, after, new_files, &shot.files}) {
            for (const auto& entry : *files) paths.insert(entry.first);
        }
        for (const auto& path : paths) {
            if (logs && is_own_log(path, operation)) continue;
            if (operation.makes_device_id && path == device_file) continue;
            if (auto problem = torn_file(path, *old_files, *new_files, shot.files)) {
                outcome.problems.push_back(*problem);
            }
        }
    }
    if (logs) {
        Kept kept = Kept::first_part;
        if (fault.action.empty()) {
            kept = Kept::all;
        } else if (second_fault) {
            kept = Kept::all_but_one_or_all;
        } else if (failing) {
            kept = loses_answer ? Kept::all_but_one : Kept::all;
        }
        for (auto& problem : own_log_problems(before, shot.files, operation, kept)) {
            outcome.problems.push_back(std::move(problem));
        }
    }
    if (operation.silent && failing && injected != 0 && !killed) {
        // Every answer lost is counted for the next session, or said on the quiz's last
        // screen; when none is said, the screens are those of the undisturbed run.
        const Appended appended = appended_answers(before, shot.files, operation);
        const long lost = static_cast<long>(operation.answers.size() + 1) -
                          static_cast<long>(appended.answers.size());
        const long said = lost - (unsaved_count(shot.files) - unsaved_count(before));
        if (said < 0) {
            outcome.problems.push_back("more answers counted as unsaved than were lost");
        } else if (said > 0 && outcome.output.find(uncounted_message(said)) == std::string::npos) {
            outcome.problems.push_back(std::to_string(said) +
                                       " answers neither saved nor counted, and not said so");
        } else if (said == 0 && undisturbed != nullptr && outcome.output != *undisturbed) {
            outcome.problems.push_back("the screens differ from the undisturbed run's: " +
                                       first_difference(outcome.output, *undisturbed));
        }
    }
    if (operation.makes_device_id) {
        // The id the follow-up found or made is kept, and names a log of this device.
        const auto id = shot.files.find(device_file);
        static const std::regex made_id("[0-9a-f]{16}\n");
        if (id == shot.files.end() || !std::regex_match(id->second, made_id)) {
            outcome.problems.push_back("no device id kept after the next start");
        } else if (!shot.files.contains("Nauka/" + id->second.substr(0, 16) + ".log")) {
            outcome.problems.push_back("no log of the kept device id");
        }
    }
    for (auto& problem : catalogue_disagreements(shot.files)) {
        outcome.problems.push_back(std::move(problem));
    }
    return outcome;
}

void PrintTo(const Operation& operation, std::ostream* out) {
    *out << operation.name;
}

// The trial's problems, with one more when the program did not make the calls of the run it
// is compared with up to the call the trial acts on.
std::vector<std::string> trial_problems(const Outcome& trial, const std::vector<Call>& reference,
                                        long at) {
    std::vector<std::string> problems = trial.problems;
    const auto index = static_cast<std::size_t>(at - 1);
    if (trial.calls.size() <= index || reference.size() <= index ||
        trial.calls[index].text != reference[index].text) {
        problems.insert(problems.begin(), "the calls differ from the undisturbed run");
    }
    return problems;
}

std::string failure_line(const std::string& what, const std::vector<std::string>& problems) {
    std::string line = what + ":";
    for (const auto& problem : problems) line += " " + problem + ";";
    line.pop_back();
    return line;
}

class FaultTrial : public testing::TestWithParam<Operation> {};

TEST_P(FaultTrial, KillsAndFailedCalls) {
    const Operation& operation = GetParam();
    const bool logs = !operation.answers.empty();
    Files expected = starting_files(operation);
    operation.change(expected);

    // The undisturbed run: it counts the calls and must do exactly what the operation does.
    const Outcome clean = run_trial(operation, {}, nullptr);
    ASSERT_TRUE(clean.problems.empty()) << clean.problems.front();
    ASSERT_FALSE(clean.calls.empty()) << "no write-side call was seen: is the shim loaded?";
    for (const auto& [path, bytes] : expected) {
        if (logs && is_own_log(path, operation)) continue;  // checked with the answers
        const auto it = clean.files.find(path);
        ASSERT_TRUE(it != clean.files.end()) << path << " is missing after the operation";
        ASSERT_EQ(printable(it->second), printable(bytes)) << path << " after the operation";
    }
    for (const auto& entry : clean.files) {
        if (logs && is_own_log(entry.first, operation)) continue;
        if (operation.makes_device_id && entry.first == device_file) continue;
        ASSERT_TRUE(expected.contains(entry.first)) << entry.first << " was not expected";
    }

    Summary summary{operation.name, clean.calls.size(), {}, {}, {}};
    for (const std::string action : {"kill", "ENOSPC", "EIO"}) {
        auto& [trials, failed] = summary.by_action[action];
        for (const auto& call : clean.calls) {
            const Outcome trial = run_trial(operation, {call.number, action, 0, {}, call.text},
                                            &expected, &clean.output);
            ++trials;
            const auto problems = trial_problems(trial, clean.calls, call.number);
            if (!problems.empty()) {
                ++failed;
                summary.failures.push_back(failure_line(
                    action + " at call " + std::to_string(call.number) + " (" + call.text + ")",
                    problems));
            }
            // What the program writes because a call failed (the count of unsaved answers)
            // meets the same disk: each of those calls is killed, and fails as well.
            if (!is_failure(action) || !operation.failed_change) continue;
            for (const auto& later : trial.calls) {
                if (later.number <= call.number) continue;
                if (action == "ENOSPC" && call.number == clean.calls.front().number) {
                    summary.after_failure.push_back(later.text);
                }
                for (const std::string& also : {std::string("kill"), action}) {
                    const std::string kind = action + " then " + also;
                    auto& [also_trials, also_failed] = summary.by_action[kind];
                    const Outcome second =
                        run_trial(operation, {call.number, action, later.number, also, call.text},
                                  &expected, &clean.output);
                    ++also_trials;
                    const auto second_problems = trial_problems(second, trial.calls, later.number);
                    if (second_problems.empty()) continue;
                    ++also_failed;
                    summary.failures.push_back(failure_line(
                        action + " at call " + std::to_string(call.number) + ", then " + also +
                            " at call " + std::to_string(later.number) + " (" + later.text + ")",
                        second_problems));
                }
            }
        }
    }

    // A write to the log cut short, then the rest of it failing or killed: a half line on
    // disk, which the failure must take back and the next append must cut off.
    for (const auto& call : logs ? clean.calls : std::vector<Call>{}) {
        if (!call.text.starts_with("write Nauka/") || !call.text.ends_with(".log")) continue;
        for (const std::string rest : {"kill", "ENOSPC"}) {
            const std::string kind = "short write then " + rest;
            auto& [trials, failed] = summary.by_action[kind];
            const Outcome trial =
                run_trial(operation, {call.number, "short", call.number + 1, rest, call.text},
                          &expected, &clean.output);
            ++trials;
            const auto problems = trial_problems(trial, clean.calls, call.number);
            if (problems.empty()) continue;
            ++failed;
            summary.failures.push_back(failure_line(
                "short write at call " + std::to_string(call.number) + ", then " + rest, problems));
        }
    }

    std::ostringstream report;
    report << operation.name << ": " << summary.calls << " write-side calls";
    for (const auto& call : clean.calls) report << "\n    " << call.number << " " << call.text;
    if (!summary.after_failure.empty()) {
        report << "\n  after a failed call at call 1, " << summary.after_failure.size()
               << " more calls:";
        for (const auto& text : summary.after_failure) report << "\n    " << text;
    }
    int trials = 0;
    int failed = 0;
    std::string kinds;
    for (const auto& [action, counts] : summary.by_action) {
        trials += counts.first;
        failed += counts.second;
        kinds += (kinds.empty() ? "" : "; ") + std::to_string(counts.first) + " " + action;
    }
    report << "\n  " << trials << " trials (" << kinds << "), " << failed << " failed";
    for (const auto& line : summary.failures) report << "\n  FAILED " << line;
    std::cout << report.str() << std::endl;
    summaries().push_back(summary);
    EXPECT_EQ(failed, 0) << failed << " of " << trials << " trials failed; see above";
}

INSTANTIATE_TEST_SUITE_P(Each, FaultTrial, testing::ValuesIn(operations()),
                         [](const testing::TestParamInfo<Operation>& trial) {
                             return trial.param.name;
                         });

// The counts of every operation tried, as one table at the end of the run.
class SummaryTable : public testing::Environment {
  public:
    void TearDown() override {
        if (summaries().empty()) return;
        std::printf("\n%-42s %6s %7s %7s %7s %7s %7s %7s\n", "operation", "calls", "trials",
                    "failed", "kill", "ENOSPC", "EIO", "then");
        for (const auto& s : summaries()) {
            int trials = 0;
            int failed = 0;
            int failed_then = 0;
            for (const auto& [action, counts] : s.by_action) {
                trials += counts.first;
                failed += counts.second;
                if (action.find(" then ") != std::string::npos) failed_then += counts.second;
            }
            auto failed_of = [&](const char* action) {
                const auto it = s.by_action.find(action);
                return it == s.by_action.end() ? 0 : it->second.second;
            };
            std::printf("%-42s %6zu %7d %7d %7d %7d %7d %7d\n", s.operation.c_str(), s.calls,
                        trials, failed, failed_of("kill"), failed_of("ENOSPC"), failed_of("EIO"),
                        failed_then);
        }
        std::printf(
            "(kill, ENOSPC, EIO: failed trials of each kind; then: failed trials of a call made\n"
            " after a failed one or a write cut short, killed or failing as well)\n");
    }
};

const auto* const summary_table = testing::AddGlobalTestEnvironment(new SummaryTable);

}  // namespace
