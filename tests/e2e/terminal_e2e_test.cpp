// The built program and its key tool in a real pseudo-terminal: raw mode, key decoding,
// UTF-8 output, and the terminal restored on every way out.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>

#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

// Runs the built program and its key tool in a pseudo-terminal, and once on a pipe, to check
// terminal modes, signals, failed writes, repainting and key codes. Most tests begin with
// start_at_menu(), act through keys, signals or a resize, wait for the exit and then compare the
// terminal's settings with those from before the start. mark() separates new output from old, so
// it comes before the action whose output is examined. The suspend test runs the program under a
// shell instead, because stopping and resuming need job control.
const std::string menu_utf8 =
    "1 - Wpisy słownikowe\r\n2 - Podaj po angielsku\r\n"
    "3 - Podaj po polsku\r\n4 - Opcje\r\n";

class TerminalEndToEnd : public test::ScreenTest {
  protected:
    // Writes no settings file itself, so a test can see the first-start notice; start_at_menu()
    // writes one beforehand to skip it.
    std::unique_ptr<PtyProgram> start(const char* program = TRELVIK_PROGRAM) {
        return std::make_unique<PtyProgram>(std::vector<std::string>{program},
                                            directory().string());
    }
    // An ordinary start: settings present, the menu on the screen.
    std::unique_ptr<PtyProgram> start_at_menu() {
        write("Settings.stg", std::string(17, '\0'));
        auto program = start();
        EXPECT_TRUE(program->wait_for(menu_utf8));
        return program;
    }
    static void expect_restored(const PtyProgram& program) {
        EXPECT_TRUE(test::same_settings(program.settings(), program.settings_before()));
    }
};

TEST_F(TerminalEndToEnd, FirstStartThenEscEndsWithTheTerminalAsBefore) {
    auto program = start();
    ASSERT_TRUE(program->wait_for("Plik z ustawieniami jest uszkodzony lub nie istnieje..."));
    // While the program runs the terminal is raw: no echo, no line buffering, no flow control.
    const termios raw = program->settings();
    // The settings are read only after the notice has appeared, when the program has already
    // changed the terminal.
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_iflag & (IXON | ICRNL), 0u);
    // With OPOST off the terminal adds no carriage returns, so the program has to send "\r\n"
    // itself.
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);

    program->send(" ");
    ASSERT_TRUE(program->wait_for(menu_utf8));
    EXPECT_NE(program->output().find("\x1b]2;Trelvik v 2.1       [ESC] - Koniec\x1b\\"),
              std::string::npos);
    program->send("\x1b");
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expect_restored(*program);
    // The first start writes the same 17 zero bytes that start_at_menu() prepares by hand.
    EXPECT_EQ(read("Settings.stg"), std::string(17, '\0'));
    EXPECT_TRUE(std::filesystem::is_directory("BAK"));
    EXPECT_TRUE(std::filesystem::is_directory("Moje"));
    EXPECT_FALSE(exists("FileList.ini"));
}

TEST_F(TerminalEndToEnd, UnlistedKeysOfEveryKindLeaveTheScreenUntouched) {
    auto program = start_at_menu();
    // Everything from here to the exit is compared for equality, so even one echoed character
    // fails the test.
    program->mark();
    // Letters, digits, ENTER, TAB, cursor and function keys, a mouse click, a Polish letter;
    // then a lone ESC, which alone ends the program.
    program->send("x59\r\t\x1b[A\x1bOP\x1b[15~\x1b[24~\x1b[<0;3;4M\x1b[Ią");
    program->send("\x1b");
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    // Nothing was drawn after the menu: only the colours and the title are given back.
    EXPECT_EQ(program->output_since_mark(), "\x1b[0m\x1b[23;0t");
    expect_restored(*program);
}

TEST_F(TerminalEndToEnd, SignalsEndTheProgramWithTheTerminalRestored) {
    const struct {
        const char* name;
        const char* typed;  // what the user types, or nothing when the signal comes from kill
        int signal_number;
    } cases[] = {
        {"CTRL+C", "\x03", SIGINT},
        {"CTRL+\\", "\x1c", SIGQUIT},
        {"kill", nullptr, SIGTERM},
        {"hang-up signal", nullptr, SIGHUP},
        {"user signal", nullptr, SIGUSR1},
        {"alarm", nullptr, SIGALRM},
        {"real-time signal", nullptr, SIGRTMIN + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto program = start_at_menu();
        // Typed characters go through the terminal's own signal handling; the other signals are
        // sent straight to the process.
        if (c.typed) {
            program->send(c.typed);
        } else {
            kill(program->pid(), c.signal_number);
        }
        const auto status = program->wait_exit();
        ASSERT_TRUE(status);
        // The program must die of the signal itself rather than exit with a code, so that its
        // parent sees the real cause.
        EXPECT_TRUE(WIFSIGNALED(*status));
        EXPECT_EQ(WTERMSIG(*status), c.signal_number);
        expect_restored(*program);
    }
}

TEST_F(TerminalEndToEnd, AFileSizeLimitSignalIsIgnoredSoTheWriteFailsInstead) {
    auto program = start_at_menu();
    // The default action of SIGXFSZ ends the process, so reaching the options screen afterwards
    // shows that the signal was ignored.
    kill(program->pid(), SIGXFSZ);
    program->mark();
    program->send("4");
    ASSERT_TRUE(program->wait_for("1 - "));  // the options screen: still running
    program->send("\x1b\x1b");
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expect_restored(*program);
}

TEST_F(TerminalEndToEnd, AWritePastTheFileSizeLimitIsReportedAndLosesNothing) {
    // The length is given because the text contains zero bytes: 19 for the header and 5 for each
    // word (length byte, three letters, zero). The literal is split before "Cat" because C and a
    // are hex digits and would be read as part of \x04.
    const std::string dictionary(
        "\0TRELVIK_BASE_FILE\0\x04Kot\0\x04"
        "Cat\0",
        29);
    write("Settings.stg", std::string(17, '\0'));
    write("Baza.dat", dictionary);
    // The program starts under a limit the next entry would pass.
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    rlimit limit = old_limit;
    // Horse takes 7 bytes and Koń 5, one byte for ń in CP852, so the new entry would bring the
    // file from 29 to 41 bytes, one past the limit. Only the soft limit is lowered, which lets the
    // test raise it again.
    limit.rlim_cur = 40;
    setrlimit(RLIMIT_FSIZE, &limit);
    auto program = start();
    // The started program has inherited the low limit and keeps it; the test process gets its old
    // one back at once.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    ASSERT_TRUE(program->wait_for(menu_utf8));
    program->send("11");
    ASSERT_TRUE(program->wait_for("Podaj słowo po angielsku: "));
    program->send("horse\r");
    ASSERT_TRUE(program->wait_for("Podaj słowo po polsku:"));
    program->send("koń\r");
    ASSERT_TRUE(program->wait_for("ZAPISANIE WPISU NIE BYŁO MOŻLIWE!!!"));
    // The space dismisses the message, then one ESC leaves the dictionary menu and the next ends
    // the program.
    program->send(" \x1b\x1b");
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expect_restored(*program);
    // A write may fill the file up to the limit before failing, here 11 of the 12 bytes, so the
    // comparison also rules out a partial entry.
    EXPECT_EQ(read("Baza.dat"), dictionary);
}

TEST_F(TerminalEndToEnd, ACrashRestoresTheTerminalBeforeTheProgramDies) {
    auto program = start_at_menu();
    kill(program->pid(), SIGSEGV);
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    // It dies of the signal, or (in the sanitizer build) the sanitizer reports and exits.
    EXPECT_TRUE(WIFSIGNALED(*status) || WEXITSTATUS(*status) != 0);
    expect_restored(*program);
}

TEST_F(TerminalEndToEnd, ClosingTheTerminalEndsTheProgram) {
    auto program = start_at_menu();
    program->hang_up();
    // Only that the program ends is checked, not its status, and the settings are not compared
    // because the terminal is gone.
    EXPECT_TRUE(program->wait_exit());
}

TEST_F(TerminalEndToEnd, EndOfPipedInputEndsTheProgramAtOnce) {
    write("Settings.stg", std::string(17, '\0'));
    // None of these keys is ESC or a menu choice, so it is the end of input that ends the program.
    const auto run = test::run_with_pipe({TRELVIK_PROGRAM}, directory().string(), "x7\r");
    ASSERT_TRUE(run);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
    // Output that is no terminal gets plain text, no escape sequences.
    EXPECT_EQ(run->output,
              "1 - Wpisy słownikowe\n2 - Podaj po angielsku\n3 - Podaj po polsku\n4 - Opcje\n");
}

TEST_F(TerminalEndToEnd, AResizedWindowIsRepaintedFromTheModel) {
    auto program = start_at_menu();
    program->mark();
    program->resize(100, 30);
    // The first drawing of the menu has no "\x1b[K" after its lines, so this text can only come
    // from a repaint.
    ASSERT_TRUE(program->wait_for("\x1b[H1 - Wpisy słownikowe\x1b[K\r\n2 - Podaj po angielsku"));
    program->send("\x1b");
    EXPECT_TRUE(program->wait_exit());
}

TEST_F(TerminalEndToEnd, CtrlZSuspendsAndFgResumesUnderAShell) {
    write("Settings.stg", std::string(17, '\0'));
    // -i gives the shell job control, and the other two options keep startup files from changing
    // its behaviour.
    PtyProgram shell({"/bin/bash", "--norc", "--noprofile", "-i"}, directory().string());
    shell.send("PS1='$ '; stty -g > before\r");
    ASSERT_TRUE(shell.wait_for("$ "));
    shell.mark();
    shell.send(std::string(TRELVIK_PROGRAM) + "\r");
    ASSERT_TRUE(shell.wait_for(menu_utf8));

    shell.mark();
    shell.send("\x1a");
    ASSERT_TRUE(shell.wait_for("Stopped"));
    // The terminal echoes the typed command with its quotes, so "checked" in one piece appears
    // only when echo has run, after stty has written its file. "done" below works the same way.
    shell.send("stty -g > suspended; echo che\"\"cked\r");
    ASSERT_TRUE(shell.wait_for("checked\r\n"));

    shell.mark();
    shell.send("fg\r");
    ASSERT_TRUE(shell.wait_for("1 - Wpisy słownikowe\x1b[K\r\n"));  // repainted
    shell.mark();
    shell.send("\x1b");
    ASSERT_TRUE(shell.wait_for("$ "));
    shell.send("stty -g > after; echo do\"\"ne\r");
    ASSERT_TRUE(shell.wait_for("done\r\n"));
    // One file was saved while the program was stopped and the other after it ended; both must
    // match the state from before it started.
    EXPECT_EQ(read("suspended"), read("before"));
    EXPECT_EQ(read("after"), read("before"));
    shell.send("exit\r");
    EXPECT_TRUE(shell.wait_exit());
}

TEST_F(TerminalEndToEnd, KeysDecodeToTheConsolesCodes) {
    auto keys = start(TRELVIK_KEYS_TOOL);
    ASSERT_TRUE(keys->wait_for("Keys (q ends):\r\n"));
    // Cursor and function keys give two codes, 0 or 224 and then the key's own. Letters give their
    // CP852 byte, which for Ó is 224 as well. The mouse click must give nothing, so an "a" follows
    // it to show that decoding goes on.
    const struct {
        const char* name;
        std::string sent;
        std::string shown;
    } cases[] = {
        {"Up (xterm)", "\x1b[A", "224\r\n72\r\n"},
        {"Up (application mode)", "\x1bOA", "224\r\n72\r\n"},
        {"F1 (xterm)", "\x1bOP", "0\r\n59\r\n"},
        {"F1 (Linux console)", "\x1b[[A", "0\r\n59\r\n"},
        {"F12", "\x1b[24~", "224\r\n134\r\n"},
        {"a lone ESC", "\x1b", "27\r\n"},
        {"ą typed as UTF-8", "ą", "165\r\n"},
        {"Ó typed as UTF-8", "Ó", "224\r\n"},
        {"BACKSPACE", "\x7f", "8\r\n"},
        {"ENTER", "\r", "13\r\n"},
        {"CTRL+S", "\x13", "19\r\n"},
        {"a mouse click",
         "\x1b[<0;3;4M"
         "a",
         "97\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        keys->mark();
        keys->send(c.sent);
        // The next key is sent only after this one's codes have appeared, so a lone ESC is not
        // joined with the bytes of the following case.
        ASSERT_TRUE(keys->wait_for(c.shown));
        EXPECT_EQ(keys->output_since_mark(), c.shown);
    }
    keys->send("q");
    const auto status = keys->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    expect_restored(*keys);
}

}  // namespace
