// A quiz in the built program on a real pseudo-terminal: Polish letters typed as UTF-8, cursor
// and function keys at the answer, the verdict in colour, and ESC back to the main menu.
#include <sys/wait.h>

#include "storage/dictionary_file.hpp"
#include "support/dictionary_fixture.hpp"
#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

const std::string menu_utf8 =
    "1 - Wpisy słownikowe\r\n2 - Podaj po angielsku\r\n"
    "3 - Podaj po polsku\r\n4 - Opcje\r\n";

class QuizEndToEnd : public test::ScreenTest {};

TEST_F(QuizEndToEnd, APolishAnswerTypedWithCursorAndFunctionKeysIsJudgedGood) {
    write("Settings.stg", std::string(17, '\0'));
    write("Baza.dat", test::dictionary({{"Żółw Żółwik", "Turtle"}}));
    PtyProgram program({TRELVIK_PROGRAM}, directory().string());
    ASSERT_TRUE(program.wait_for(menu_utf8));

    program.send("3");
    ASSERT_TRUE(program.wait_for("Chcę skorzystać ze słownika nr >> "));
    program.mark();
    program.send("a\r");
    ASSERT_TRUE(program.wait_for("Turtle = "));
    EXPECT_NE(program.output_since_mark().find("\x1b]2;Trelvik v 2.1  Menu ► Podaj po polsku"),
              std::string::npos);

    // Left arrow and F1 in the middle of the word, F12 and Up at its end: none of them types
    // anything, and the first letter becomes a capital.
    program.mark();
    program.send("żó");
    program.send("\x1b[D");
    program.send("\x1bOP");
    program.send("łw");
    program.send("\x1b[24~");
    program.send("\x1b[A");
    program.send("\r");
    ASSERT_TRUE(program.wait_for("DOBRZE"));
    const std::string typed = program.output_since_mark();
    EXPECT_EQ(typed.substr(0, typed.find("\r\n")), "Żółw");
    // The whole window turns green and is drawn again with the verdict under the answer.
    EXPECT_NE(typed.find("\x1b[0;32m\x1b[HTurtle = Żółw\x1b[K\r\n" + std::string(33, ' ') +
                         "  ☺ DOBRZE ☺\x1b[K"),
              std::string::npos);

    // ESC at the wait ends the session: the normal colours, the plain title, the menu.
    program.mark();
    program.send("\x1b");
    ASSERT_TRUE(program.wait_for(menu_utf8));
    const std::string back = program.output_since_mark();
    EXPECT_NE(back.find("\x1b[0m"), std::string::npos);
    EXPECT_NE(back.find("\x1b]2;Trelvik v 2.1\x1b\\"), std::string::npos);

    program.send("\x1b");
    const auto status = program.wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

}  // namespace
