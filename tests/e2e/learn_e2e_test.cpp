// A learning session in the built program on a real pseudo-terminal: the answer typed, the
// verdict, ESC, the end screen, the log on disk and the terminal as it was before.
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "platform/posix/environment.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

class LearnEndToEnd : public test::ScreenTest {};

TEST_F(LearnEndToEnd, ASessionAsksLogsAndEndsWithTheTerminalAsItWas) {
    write("Settings.stg", std::string(17, '\0'));
    write("Baza.dat", test::dictionary({{"Żółw", "Turtle"}}));
    PtyProgram program({TRELVIK_PROGRAM, "learn", "A", "--sound", "off"}, directory().string());
    ASSERT_TRUE(program.wait_for("Turtle = "));
    EXPECT_NE(program.output().find("\x1b]2;Trelvik v 2.1  Nauka ► A"), std::string::npos);

    program.mark();
    program.send("żółw\r");
    ASSERT_TRUE(program.wait_for("DOBRZE"));
    ASSERT_TRUE(program.wait_for("Następna powtórka: za 10 minut"));
    program.mark();
    program.send(" ");
    // Its step at once; the English card waits for tomorrow.
    ASSERT_TRUE(program.wait_for("Turtle = "));
    program.send("\x1b");
    ASSERT_TRUE(program.wait_for("KONIEC NAUKI"));
    ASSERT_TRUE(program.wait_for("Dobrze: 1   Prawie: 0   Źle: 0"));
    program.send(" ");
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_TRUE(test::same_settings(program.settings(), program.settings_before()));

    // One line for the one answer, behind the log's first line.
    std::filesystem::directory_iterator logs("Nauka");
    const auto log = *logs;
    EXPECT_EQ(++logs, std::filesystem::directory_iterator());
    std::ifstream in(log.path());
    std::string first;
    std::string answer;
    std::getline(in, first);
    std::getline(in, answer);
    EXPECT_EQ(first, "# trelvik review log, format 1");
    EXPECT_NE(answer.find("\tA\tpl\tTurtle\t3\t"), std::string::npos) << answer;
}

// Sound on (the default) with no sound server to play on: the session says once why the words
// are not heard, and goes on; the voice keys are not named, for nothing would be heard.
TEST_F(LearnEndToEnd, WithNoSoundServerTheSessionSaysSoOnceAndGoesOn) {
    test::ScopedVariable server("PULSE_SERVER", "unix:" + (directory() / "no-socket").string());
    write("Settings.stg", std::string(17, '\0'));
    write("Baza.dat", test::dictionary({{"Żółw", "Turtle"}}));
    PtyProgram program({TRELVIK_PROGRAM, "learn", "A"}, directory().string());
    ASSERT_TRUE(program.wait_for("Słowa nie będą wymawiane, bo "));
    program.send(" ");
    ASSERT_TRUE(program.wait_for("Turtle = "));
    program.send("żółw\r");
    ASSERT_TRUE(program.wait_for("F9 - cofnij odpowiedź"));
    program.send("\x1b");
    ASSERT_TRUE(program.wait_for("KONIEC NAUKI"));
    program.send(" ");
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string output = program.output();
    EXPECT_EQ(output.find("Słowa nie będą wymawiane"), output.rfind("Słowa nie będą wymawiane"));
    EXPECT_EQ(output.find("F2 - wymowa"), std::string::npos);
}

TEST_F(LearnEndToEnd, ADictionaryThatIsNotThereEndsAtOnceWithAMessage) {
    const auto run =
        test::run_with_pipe({TRELVIK_PROGRAM, "learn", "Nieznany"}, directory().string(), "");
    ASSERT_TRUE(run);
    EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 1);
    EXPECT_FALSE(exists("Nauka"));
}

}  // namespace
