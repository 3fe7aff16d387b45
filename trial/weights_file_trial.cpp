// Fault trial of `trelvik optimize`'s one write, Nauka/fsrs.txt: the built program, under the
// fault shim (fault_shim.cpp), killed with SIGKILL at each of its write-side calls in turn,
// and with each call in turn failing with ENOSPC and with EIO. A first, undisturbed run
// counts the calls and makes the new file. After every trial:
//   - Nauka/fsrs.txt is the old file or the new one, byte for byte but for the time of the
//     fit (each run fits at its own time), and the log and the dictionary are untouched;
//   - a failed call is reported: status 1 and a "trelvik: " line on standard error, unless
//     the file was already renamed into place;
//   - after a failed call no temporary file is left in Nauka/; after a kill, the next run of
//     optimize writes the new file and leaves none either.
// It prints the calls and the count of trials.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_all(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The file with its "fitted = " line's time left out: the rest is the same in every run.
std::string without_fit_time(std::string text) {
    const auto at = text.find("\nfitted = ");
    if (at != std::string::npos) text.erase(at + 10, text.find('\n', at + 1) - (at + 10));
    return text;
}

struct ProgramRun {
    int status = 0;
    std::vector<std::string> calls;  // "<call> <what>", in order
    std::string err;
};

// The program run in `folder` with `arguments`, under the shim when `shimmed`, acting on call
// `at` (from 1; 0: none) as `action` says.
ProgramRun run(const fs::path& folder, const std::vector<std::string>& arguments, bool shimmed,
               long at = 0, const std::string& action = {}) {
    int events[2] = {-1, -1};
    if (pipe2(events, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the events");
    std::vector<std::string> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text(*variable);
        if (!text.starts_with("LD_PRELOAD=") && !text.starts_with("TRELVIK_TRIAL_")) {
            environment.push_back(text);
        }
    }
    if (shimmed) {
        environment.push_back(std::string("LD_PRELOAD=") + TRELVIK_FAULT_SHIM);
        environment.push_back("TRELVIK_TRIAL_EVENTS=" + std::to_string(events[1]));
        environment.push_back("TRELVIK_TRIAL_AT=" + std::to_string(at));
        environment.push_back("TRELVIK_TRIAL_ACTION=" + action);
    }
    std::vector<char*> env;
    for (auto& variable : environment) env.push_back(variable.data());
    env.push_back(nullptr);
    std::vector<std::string> words{TRELVIK_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const fs::path err_path = folder.parent_path() / "err.txt";

    const pid_t child = fork();
    if (child == 0) {
        close(events[0]);
        fcntl(events[1], F_SETFD, 0);
        const int quiet = open("/dev/null", O_WRONLY);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (quiet < 0 || err < 0 || dup2(quiet, STDOUT_FILENO) < 0 ||
            dup2(err, STDERR_FILENO) < 0 || chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    close(events[1]);
    if (child < 0) {
        close(events[0]);
        throw std::runtime_error("cannot start the program");
    }
    std::string text;
    char bytes[4096];
    for (ssize_t n; (n = read(events[0], bytes, sizeof bytes)) != 0;) {
        if (n > 0) text.append(bytes, static_cast<std::size_t>(n));
        if (n < 0 && errno != EINTR) break;
    }
    close(events[0]);
    ProgramRun done;
    waitpid(child, &done.status, 0);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "C <n> <call> <what>"
        if (!line.starts_with("C ")) continue;
        const auto space = line.find(' ', 2);
        if (space != std::string::npos) done.calls.push_back(line.substr(space + 1));
    }
    done.err = read_all(err_path);
    return done;
}

// The hidden temporary files in `folder`.
std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".")) found.push_back(name);
    }
    return found;
}

// A learner's log of 840 reviews a day or more apart, over 120 cards: enough to fit.
std::string learner_log() {
    struct Line {
        std::int64_t time_ms;
        std::string text;
    };
    std::vector<Line> lines;
    const int days[] = {0, 1, 3, 7, 14, 30, 60, 120};
    for (int card = 0; card < 120; ++card) {
        for (const int day : days) {
            const std::int64_t time_ms =
                1'704'067'200'000 + day * std::int64_t{86'400'000} + card * std::int64_t{60'000};
            const int rating = (card * 31 + day * 17) % 9 == 0 ? 1 : 3;
            lines.push_back({time_ms, std::to_string(time_ms) + "\tA\ten\tw" +
                                          std::to_string(card) + "\t" + std::to_string(rating) +
                                          "\t4000\n"});
        }
    }
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.time_ms < b.time_ms; });
    std::string log = "# trelvik review log, format 1\n";
    for (const Line& line : lines) log += line.text;
    return log;
}

class WeightsFileTrial : public testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("trelvik-weights-trial-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "start" / "Nauka");
        std::string rows;
        for (int card = 0; card < 120; ++card) {
            // Appended piece by piece: gcc 12 at -O2 warns wrongly of an overlapping copy
            // (-Wrestrict) in "w" + std::to_string(card).
            rows += 'w';
            rows += std::to_string(card);
            rows += "\tsłowo\n";
        }
        write_all(root_ / "start" / "rows.tsv", rows);
        ASSERT_EQ(run(root_ / "start", {"import", "rows.tsv", "A"}, false).status, 0);
        fs::remove(root_ / "start" / "rows.tsv");
        write_all(root_ / "start" / "Nauka" / "laptop.log", learner_log());
        write_all(root_ / "start" / "Nauka" / "fsrs.txt", old_file);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A fresh copy of the starting folder.
    fs::path fresh() {
        const fs::path folder = root_ / "work";
        fs::remove_all(folder);
        fs::copy(root_ / "start", folder, fs::copy_options::recursive);
        return folder;
    }
    std::string start_file(const std::string& name) const {
        return read_all(root_ / "start" / name);
    }

    const std::string old_file = "retention = 0.85\n";
    fs::path root_;
};

TEST_F(WeightsFileTrial, EveryCallKilledOrFailedLeavesTheOldFileOrTheNew) {
    const ProgramRun clean = run(fresh(), {"optimize"}, true);
    ASSERT_TRUE(WIFEXITED(clean.status) && WEXITSTATUS(clean.status) == 0) << clean.err;
    ASSERT_FALSE(clean.calls.empty()) << "no write-side call was seen: is the shim loaded?";
    const std::string new_file = without_fit_time(read_all(root_ / "work" / "Nauka/fsrs.txt"));
    ASSERT_NE(new_file.find("weights = "), std::string::npos) << new_file;
    ASSERT_NE(new_file.find("retention = 0.85\n"), std::string::npos) << new_file;

    std::map<std::string, int> trials;
    for (const std::string action : {"kill", "ENOSPC", "EIO"}) {
        for (long at = 1; at <= static_cast<long>(clean.calls.size()); ++at) {
            SCOPED_TRACE(action + " at call " + std::to_string(at) + " (" +
                         clean.calls[static_cast<std::size_t>(at - 1)] + ")");
            const fs::path folder = fresh();
            const ProgramRun trial = run(folder, {"optimize"}, true, at, action);
            ++trials[action];
            const std::string left = without_fit_time(read_all(folder / "Nauka/fsrs.txt"));
            EXPECT_TRUE(left == old_file || left == new_file) << left;
            EXPECT_EQ(read_all(folder / "Nauka/laptop.log"), start_file("Nauka/laptop.log"));
            EXPECT_EQ(read_all(folder / "Baza.dat"), start_file("Baza.dat"));
            if (action == "kill") {
                EXPECT_TRUE(WIFSIGNALED(trial.status) && WTERMSIG(trial.status) == SIGKILL);
                const ProgramRun next = run(folder, {"optimize"}, false);
                EXPECT_TRUE(WIFEXITED(next.status) && WEXITSTATUS(next.status) == 0) << next.err;
                EXPECT_EQ(without_fit_time(read_all(folder / "Nauka/fsrs.txt")), new_file);
            } else {
                ASSERT_TRUE(WIFEXITED(trial.status));
                // Once the new file is renamed into place, a failed folder sync changes
                // nothing the learner sees.
                if (left == old_file) {
                    EXPECT_EQ(WEXITSTATUS(trial.status), 1);
                    EXPECT_NE(trial.err.find("trelvik: "), std::string::npos) << trial.err;
                }
            }
            EXPECT_TRUE(temporaries(folder / "Nauka").empty());
        }
    }
    std::cout << "optimize: " << clean.calls.size() << " write-side calls";
    for (std::size_t i = 0; i < clean.calls.size(); ++i) {
        std::cout << "\n    " << i + 1 << " " << clean.calls[i];
    }
    std::cout << "\n  " << trials["kill"] + trials["ENOSPC"] + trials["EIO"] << " trials ("
              << trials["kill"] << " kill; " << trials["ENOSPC"] << " ENOSPC; " << trials["EIO"]
              << " EIO)" << std::endl;
}

}  // namespace
