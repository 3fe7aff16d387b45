// The built program's command line: what it prints, its exit status, and that only the
// interactive program touches the folder it runs in.
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

using test::PtyProgram;

// Starts the built program with various arguments in a pseudo-terminal and checks what it prints,
// how it exits and what it leaves in its folder. start() launches it in the test's own directory,
// and folder_contents() lists a folder afterwards for an exact comparison. One test covers options
// that must end at once, the other a normal run moved into a subfolder with -C.
class CommandLineEndToEnd : public test::ScreenTest {
  protected:
    std::unique_ptr<PtyProgram> start(std::vector<std::string> arguments) {
        // The program's own path has to come first, as argv[0]; `arguments` is taken by value, so
        // the caller's list stays as it was.
        arguments.insert(arguments.begin(), TRELVIK_PROGRAM);
        return std::make_unique<PtyProgram>(arguments, directory().string());
    }
    std::vector<std::string> folder_contents(const std::filesystem::path& folder) const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        // directory_iterator gives names in no fixed order, so they are sorted; the lists compared
        // against must be in byte order too.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(CommandLineEndToEnd, OptionsPrintAndEndWithoutTouchingAFile) {
    const struct {
        std::vector<std::string> arguments;
        std::string shows;
        int status;
    } cases[] = {
        {{"--version"}, "trelvik ", 0},
        {{"--help"}, "Użycie: trelvik", 0},
        {{"--nonsense"}, "trelvik: nieznana opcja „--nonsense”\r\nSpróbuj „trelvik --help”.", 2},
        {{"-C"}, "opcja „-C” wymaga nazwy katalogu", 2},
        {{"-C", "missing"}, "nie można pracować w katalogu „missing”", 2},
        {{"-C", "Settings.stg"}, "nie można pracować w katalogu „Settings.stg”", 2},
        {{"frobnicate"}, "nieznane polecenie „frobnicate”", 2},
    };
    // This file does two jobs: its contents would show a rewrite, and it is the existing path that
    // is no directory for the `-C Settings.stg` case.
    write("Settings.stg", "not settings at all");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0]);
        auto program = start(c.arguments);
        EXPECT_TRUE(program->wait_for(c.shows));
        const auto status = program->wait_exit();
        ASSERT_TRUE(status);
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), c.status);
        // Never the interactive program: no title, no settings read, nothing created.
        EXPECT_EQ(program->output().find("\x1b]"), std::string::npos);
        // Checked after each case, so a file left behind is reported under the argument that made
        // it.
        EXPECT_EQ(folder_contents(directory()), std::vector<std::string>{"Settings.stg"});
        EXPECT_EQ(read("Settings.stg"), "not settings at all");
    }
}

TEST_F(CommandLineEndToEnd, TheProgramRunsInTheFolderGivenWithC) {
    std::filesystem::create_directory(directory() / "słowa");
    // The relative name is resolved against directory(), where start() runs the program.
    auto program = start({"-C", "słowa"});
    ASSERT_TRUE(program->wait_for("Plik z ustawieniami jest uszkodzony lub nie istnieje..."));
    program->send(" ");
    ASSERT_TRUE(program->wait_for("4 - Opcje"));
    program->send("\x1b");
    const auto status = program->wait_exit();
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    EXPECT_EQ(folder_contents(directory()), std::vector<std::string>{"słowa"});
    EXPECT_EQ(folder_contents(directory() / "słowa"),
              (std::vector<std::string>{"BAK", "Moje", "Settings.stg"}));
}

}  // namespace
