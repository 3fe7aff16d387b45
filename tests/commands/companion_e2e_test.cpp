// The companion commands of the built program: words piped in, out to standard output.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/pty_program.hpp"
#include "support/screen_test.hpp"

namespace {

class CompanionEndToEnd : public test::ScreenTest {};

TEST_F(CompanionEndToEnd, ImportFromStandardInputThenExportToStandardOutput) {
    // Odd capitals and CR LF on purpose: the export below must show both normalised. The first row
    // has two meanings, so its cells must survive the round trip separately.
    const std::string rows = "hOUSE\tdom\tbudynek\r\nżółw\tżółw błotny\r\n";
    const auto imported =
        test::run_with_pipe({TRELVIK_PROGRAM, "import", "-", "B"}, directory().string(), rows);
    ASSERT_TRUE(imported);
    // WEXITSTATUS means something only after a normal exit, so a program killed by a signal fails
    // here too.
    EXPECT_TRUE(WIFEXITED(imported->status) && WEXITSTATUS(imported->status) == 0);
    EXPECT_EQ(imported->output, "Zaimportowano 2 wpisy, pominięto 0 wpisów\n");

    const auto exported = test::run_with_pipe({TRELVIK_PROGRAM, "export", "B", "--format=csv"},
                                              directory().string(), "");
    ASSERT_TRUE(exported);
    EXPECT_TRUE(WIFEXITED(exported->status) && WEXITSTATUS(exported->status) == 0);
    // The export is a second process, so these rows come from what the import left on disk: hOUSE
    // is now House, and lines end with LF.
    EXPECT_EQ(exported->output, "House,Dom,Budynek\nŻółw,Żółw błotny\n");
    EXPECT_FALSE(exists("Settings.stg"));  // the interactive program did not start

    // A misspelt command must end with status 2.
    const auto unknown =
        test::run_with_pipe({TRELVIK_PROGRAM, "exprot", "B"}, directory().string(), "");
    ASSERT_TRUE(unknown);
    EXPECT_TRUE(WIFEXITED(unknown->status) && WEXITSTATUS(unknown->status) == 2);
}

}  // namespace
