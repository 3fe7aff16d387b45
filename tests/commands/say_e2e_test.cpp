// say in the built program: WAV files of real speech, measured with sox; a missing voice and
// missing voice data; and speaking with no sound server, which ends at once with its reason
// and nothing else on the terminal. Where a PulseAudio server can be started privately, a
// word is spoken through it.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#if defined(TRELVIK_HAVE_ESPEAK)
#include <espeak-ng/espeak_ng.h>
#endif

#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;

// Sets environment variables for the programs a test starts, and puts them back after it.
class Environment {
  public:
    // A variable that did not exist before is removed again rather than left empty, since programs
    // can tell the two apart.
    ~Environment() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    void set(const std::string& name, const std::string& value) {
        // Has to come before setenv, or the value saved would be the new one.
        save(name);
        setenv(name.c_str(), value.c_str(), 1);
    }
    void unset(const std::string& name) {
        save(name);
        unsetenv(name.c_str());
    }

  private:
    void save(const std::string& name) {
        // Only the first save of a name counts. A test that sets ESPEAK_DATA_PATH twice would
        // otherwise get its own first value put back at the end.
        if (saved_.contains(name)) return;
        const char* old = std::getenv(name.c_str());
        // The text is copied because a later setenv may invalidate the pointer that getenv
        // returned.
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

struct Finished {
    int status = -1;     // the exit status; -1 when the program did not end by itself in time
    std::string output;  // all it wrote to the terminal, both streams
};

class SayEndToEnd : public test::ScreenTest {
  protected:
    // Runs the program on a terminal in the test's directory, so relative names such as x.wav land
    // there.
    Finished run(std::vector<std::string> argv, int give_up_ms = test::give_up_ms) {
        test::PtyProgram program(argv, directory().string());
        const auto status = program.wait_exit(give_up_ms);
        Finished result;
        // A time-out and an end by a signal both leave the status at -1, which no exit status
        // equals.
        if (status && WIFEXITED(*status)) result.status = WEXITSTATUS(*status);
        result.output = program.output();
        return result;
    }
    Finished say(std::vector<std::string> arguments, int give_up_ms = test::give_up_ms) {
        // The arguments are taken by value, so putting the program and its command in front leaves
        // the caller's list alone.
        arguments.insert(arguments.begin(), {TRELVIK_PROGRAM, "say"});
        return run(arguments, give_up_ms);
    }

    // googletest builds a new fixture for each test, so the variables are put back after every
    // one, even when an ASSERT leaves the body early.
    Environment environment;
};

#if defined(TRELVIK_HAVE_ESPEAK)

// The full path of a program on PATH.
std::optional<std::string> installed(const std::string& name) {
    std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        // Two colons in a row in PATH give an empty folder name, which is passed over instead of
        // being searched as the current directory.
        if (!folder.empty() && fs::exists(candidate)) return candidate.string();
    }
    return std::nullopt;
}

// A figure of `sox FILE -n stat`, such as "Length (seconds)".
double sox_figure(const std::string& report, const std::string& name) {
    const auto at = report.find(name + ":");
    // A missing figure gives -1, which fails the lower bounds the test sets for length and level.
    if (at == std::string::npos) return -1;
    // The 1 steps over the colon; strtod then skips the blanks and stops after the number.
    return std::strtod(report.c_str() + at + name.size() + 1, nullptr);
}

TEST_F(SayEndToEnd, WavFilesOfAnEnglishAndAPolishWordAreSpeechOfAFewTenthsOfASecond) {
    const auto sox = installed("sox");
    if (!sox) GTEST_SKIP() << "sox is not installed";
    const struct {
        std::vector<std::string> arguments;
        std::string file;
    } words[] = {
        {{"through", "--lang", "en", "--wav", "x.wav"}, "x.wav"},
        {{"żółw", "--lang", "pl", "--wav", "żółw.wav"}, "żółw.wav"},
    };
    for (const auto& word : words) {
        SCOPED_TRACE(word.file);
        const Finished said = say(word.arguments);
        EXPECT_EQ(said.status, 0) << said.output;
        EXPECT_TRUE(said.output.starts_with("Zapisano " + word.file + ": ")) << said.output;
        // sox writes its stat report to standard error, which reaches output because the terminal
        // takes both streams.
        const Finished measured = run({*sox, word.file, "-n", "stat"});
        ASSERT_EQ(measured.status, 0) << measured.output;
        const double seconds = sox_figure(measured.output, "Length (seconds)");
        // The run of blanks is part of sox's own label, and the search needs it exactly.
        const double level = sox_figure(measured.output, "RMS     amplitude");
        EXPECT_GE(seconds, 0.2);
        EXPECT_LE(seconds, 3.0);
        EXPECT_GT(level, 0.01) << measured.output;  // of 1: not silence
        std::cout << word.file << ": " << seconds << " s, RMS " << level << ", maximum "
                  << sox_figure(measured.output, "Maximum amplitude") << "\n";
    }
    // Each file could pass the measurements alone, so this rules out the same sound being written
    // for both words.
    EXPECT_NE(read("x.wav"), read("żółw.wav"));
}

// An espeak-ng-data folder of links to the installed one, without the voices in `left_out`
// (paths inside it, such as "lang/zlw/pl").
fs::path voice_data_without(const fs::path& where, const std::vector<fs::path>& left_out) {
    const char* data = nullptr;
    // With no path given, eSpeak NG looks for its data itself, and espeak_Info then tells where it
    // was found.
    espeak_ng_InitializePath(nullptr);
    espeak_Info(&data);
    const fs::path installed_data = data;
    // The lambda gets itself as self, since it cannot use its own name while its auto type is
    // still being deduced. inside is the path relative to the data folder, the form used in
    // left_out.
    const auto copy_folder = [&](const auto& self, const fs::path& from, const fs::path& to,
                                 const fs::path& inside) -> void {
        fs::create_directories(to);
        for (const auto& entry : fs::directory_iterator(from)) {
            const fs::path name = inside / entry.path().filename();
            bool holds_left_out = false;
            for (const auto& voice : left_out) {
                if (voice == name) holds_left_out = true;
                // The slash makes this match whole folder names only: lang/zlw is a parent of
                // lang/zlw/pl, but lang/zl is not.
                if (voice.string().starts_with(name.string() + "/")) holds_left_out = true;
            }
            // With lang/zlw/pl left out, lang and lang/zlw become real folders that are walked,
            // their other contents become links, and pl itself is neither linked nor entered. A
            // link to the whole of lang would bring the voice back.
            if (!holds_left_out) {
                fs::create_symlink(entry.path(), to / entry.path().filename());
            } else if (entry.is_directory() &&
                       std::find(left_out.begin(), left_out.end(), name) == left_out.end()) {
                self(self, entry.path(), to / entry.path().filename(), name);
            }
        }
    };
    copy_folder(copy_folder, installed_data, where / "espeak-ng-data", "");
    // The parent folder is returned, not espeak-ng-data itself, as eSpeak NG looks for a folder of
    // that name under ESPEAK_DATA_PATH.
    return where;
}

TEST_F(SayEndToEnd, AMissingVoiceOrMissingVoiceDataIsReportedAndNothingIsWritten) {
    // The argument is worked out before set runs, so the search for the installed data does not
    // yet see the reduced folder.
    environment.set("ESPEAK_DATA_PATH",
                    voice_data_without(directory() / "data", {"lang/zlw/pl"}).string());
    const Finished polish = say({"żółw", "--lang", "pl", "--wav", "x.wav"});
    EXPECT_EQ(polish.status, 1);
    EXPECT_EQ(polish.output,
              "trelvik: syntezator mowy nie ma głosu polskiego (pl): głosy eSpeak NG są w "
              "pakiecie espeak-ng-data\r\n");
    EXPECT_FALSE(exists("x.wav"));
    // The same reduced data still serves English, so the failure above comes from the one voice
    // left out. This call writes x.wav, which is why its absence is checked first and the next
    // part uses y.wav.
    EXPECT_EQ(say({"through", "--wav", "x.wav"}).status, 0);  // English is there

    fs::create_directory(directory() / "empty");
    environment.set("ESPEAK_DATA_PATH", (directory() / "empty").string());
    const Finished none = say({"through", "--wav", "y.wav"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.output,
              "trelvik: syntezator mowy nie działa: eSpeak NG nie znalazł swoich danych, są w "
              "pakiecie espeak-ng-data\r\n");
    EXPECT_FALSE(exists("y.wav"));
}

const std::string no_server_message =
    "trelvik: nie ma na czym odtworzyć mowy: nie działa serwer dźwięku PulseAudio ani "
    "PipeWire\r\n";

#else

// Both builds define this name with their own text, so the test without a sound server can compare
// against it in either.
const std::string no_server_message =
    "trelvik: ten program zbudowano bez syntezatora mowy: potrzebny jest eSpeak NG (pakiet "
    "libespeak-ng-dev przy budowaniu, libespeak-ng1 i espeak-ng-data do mówienia)\r\n";

TEST_F(SayEndToEnd, WithoutASynthesiserNoWavFileIsWritten) {
    const Finished said = say({"through", "--wav", "x.wav"});
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.output, no_server_message);
    EXPECT_FALSE(exists("x.wav"));
}

#endif

TEST_F(SayEndToEnd, WithNoSoundServerSpeakingEndsAtOnceWithItsReasonAndNothingElse) {
    fs::create_directory(directory() / "run");
    const std::string servers[] = {
        "unix:" + (directory() / "run" / "native").string(),  // no socket there
        (directory() / "run").string(),                       // a folder, not a socket
        "tcp:192.0.2.1:4713",  // an address for documentation: nothing answers there
    };
    for (const auto& server : servers) {
        SCOPED_TRACE(server);
        environment.set("PULSE_SERVER", server);
        // After 10 seconds the wait is given up and the status stays -1, so a program that hangs
        // on a server fails the check below.
        const Finished said = say({"through"}, 10000);
        EXPECT_EQ(said.status, 1);
        // Not a word from the sound libraries beneath: the terminal shows the reason alone.
        EXPECT_EQ(said.output, no_server_message);
    }
    // PULSE_SERVER would take precedence, so it has to go before the search under XDG_RUNTIME_DIR
    // is tried. The run folder there is empty.
    environment.unset("PULSE_SERVER");
    environment.set("XDG_RUNTIME_DIR", (directory() / "run").string());
    const Finished said = say({"through"}, 10000);
    EXPECT_EQ(said.status, 1);
    EXPECT_EQ(said.output, no_server_message);
}

#if defined(TRELVIK_HAVE_ESPEAK)

TEST_F(SayEndToEnd, AWordIsSpokenThroughASoundServer) {
    const auto pulseaudio = installed("pulseaudio");
    if (!pulseaudio) GTEST_SKIP() << "PulseAudio is not installed";
    const fs::path runtime = directory() / "run";
    fs::create_directory(runtime);
    // The XDG rules want the runtime folder open to its owner alone.
    fs::permissions(runtime, fs::perms::owner_all);
    environment.set("XDG_RUNTIME_DIR", runtime.string());
    // Keeps the server's and the client's per-user files inside the test's directory, away from
    // the real home.
    environment.set("HOME", directory().string());
    // An inherited server address would lead say past the private server, whose socket is found
    // through XDG_RUNTIME_DIR.
    environment.unset("PULSE_SERVER");
    // A server of the test's own that plays into nothing.
    test::PtyProgram server(
        {*pulseaudio, "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
         "--load=module-null-sink", "--load=module-native-protocol-unix"},
        directory().string());
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The socket appears some time after the server starts, so it is polled for every 20 ms, for
    // at most 30 seconds. Speaking earlier could end with the message about no server.
    while (!fs::exists(runtime / "pulse" / "native") &&
           std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(fs::exists(runtime / "pulse" / "native")) << server.output();
    for (const auto& language : {"en", "pl"}) {
        const Finished said = say({"through", "--lang", language});
        EXPECT_EQ(said.status, 0) << said.output;
        // Speaking that succeeds prints nothing, so any text from the program or its sound
        // libraries fails here.
        EXPECT_EQ(said.output, "");
    }
}

#endif

}  // namespace
