// Adding words and creating a user dictionary in the built program, in a real pseudo-terminal.
#include <sys/wait.h>

#include <filesystem>

#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

const std::string header("\0TRELVIK_BASE_FILE\0", 19);
const std::string up = "\x1b[A";
const std::string f1 = "\x1bOP";
const std::string f5 = "\x1b[15~";

// The stored bytes of an entry, from UTF-8 texts.
std::string record(const std::string& polish, const std::string& english) {
    const std::string p = test::cp852(polish);
    const std::string e = test::cp852(english);
    return static_cast<char>(p.size() + 1) + p + '\0' + static_cast<char>(e.size() + 1) + e + '\0';
}

class AddingEndToEnd : public test::ScreenTest {
  protected:
    // An ordinary start: settings present, the main menu on the screen.
    std::unique_ptr<PtyProgram> start_at_menu() {
        write("Settings.stg", std::string(17, '\0'));
        std::filesystem::create_directory("BAK");
        std::filesystem::create_directory("Moje");
        auto program = std::make_unique<PtyProgram>(std::vector<std::string>{TRELVIK_PROGRAM},
                                                    directory().string());
        EXPECT_TRUE(program->wait_for("4 - Opcje\r\n"));
        return program;
    }

    // Sends `keys` and waits for `shown` in what the program writes from then on.
    static void step(PtyProgram& program, const std::string& keys, const std::string& shown) {
        program.mark();
        program.send(keys);
        ASSERT_TRUE(program.wait_for(shown)) << program.output_since_mark();
    }

    // ESC in every screen down to the main menu, then ESC ends the program.
    static void leave(PtyProgram& program, int screens) {
        for (int i = 0; i < screens; ++i) step(program, "\x1b", "\x1b[H");
        program.send("\x1b");
        const auto status = program.wait_exit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
};

TEST_F(AddingEndToEnd, AWordTypedWithPolishLettersAndStrayKeysReachesTheMainDictionary) {
    auto program = start_at_menu();
    step(*program, "1", "3 - Dodaj do istnieją");
    step(*program, "1", "Podaj słowo po angielsku: ");

    // The cursor and function keys add nothing: only the letters are echoed.
    program->mark();
    program->send("żó" + up + "łw" + f1);
    ASSERT_TRUE(program->wait_for("Żółw"));
    program->send("i" + f5 + "k");
    ASSERT_TRUE(program->wait_for("Żółwik"));
    EXPECT_EQ(program->output_since_mark(), "Żółwik");

    step(*program, "\r", "Podaj słowo po polsku:    ");
    step(*program, "żółW ", "Żółw ");
    step(*program, "\r", "Podaj inne znaczenia:     ");
    step(*program, "gad\r", "Podaj słowo po angielsku: ");
    EXPECT_EQ(read("Baza.dat"), header + record("Żółw Gad", "Żółwik"));
    leave(*program, 2);
}

TEST_F(AddingEndToEnd, AUserDictionaryWithAPolishNameIsCreatedBackedUpAndDeleted) {
    auto program = start_at_menu();
    // Backups on, saved.
    step(*program, "4", "CTRL + S - Zapisz ustawienia");
    step(*program, "5", "TAK\r\n6 - Akceptuj");
    step(*program, "\x1b", "4 - Opcje");
    EXPECT_EQ(read("Settings.stg")[15], '\1');

    step(*program, "1", "0 - Usuń słownik");
    step(*program, "4", "Podaj nazwę słownika: ");
    step(*program, "Ptaki & ryby; są >x\r", "Podaj słowo po angielsku: ");
    step(*program, "owl\rsowa\r", "Podaj słowo po angielsku: ");
    step(*program, "pike\rszczupak\r", "Podaj słowo po angielsku: ");
    step(*program, "\x1b", "0 - Usuń słownik");

    const std::string name = "Ptaki & ryby; są >x.dat";
    EXPECT_EQ(read("FileList.ini"), test::cp852("Moje/" + name + "\r\n"));
    EXPECT_EQ(read("Moje/" + name), header + record("Sowa", "Owl") + record("Szczupak", "Pike"));
    EXPECT_EQ(read("BAK/" + name + ".BAK"), header + record("Sowa", "Owl"));

    step(*program, "0", "Usuń słownik nr >> ");
    step(*program, "1\r", "Błędy:  ");
    step(*program, " ", "0 - Usuń słownik");
    EXPECT_FALSE(exists("Moje/" + name));
    EXPECT_FALSE(exists("FileList.ini"));
    EXPECT_TRUE(exists("BAK/" + name + ".BAK"));
    leave(*program, 1);
    EXPECT_FALSE(exists("x"));
}

}  // namespace
