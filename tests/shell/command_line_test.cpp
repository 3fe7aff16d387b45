/*
 * Checks how the words of the command line become a CommandLine: an action, a folder, and either
 * an error text or a command with its arguments. Words are read from left to right, and the first
 * one that settles the action ends the reading, whether it is --help, --version, a mistake or a
 * command. Folder options before it only add to the directory. Each test is a table run through
 * parse_command_line, with the words printed when a row fails.
 */
#include "shell/command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

TEST(CommandLine, NoWordsRunTheProgramInTheCurrentFolder) {
    const CommandLine line = parse_command_line({});
    EXPECT_EQ(line.action, StartAction::interactive);
    // An empty directory means that no folder was asked for.
    EXPECT_EQ(line.directory, "");
}

// A value may be the next word or be attached, as in -Cdir and --dir=dir. A relative folder is
// joined to the one before it, a and b giving a/b, while an absolute one replaces it.
TEST(CommandLine, OptionsAreRecognisedInEveryForm) {
    const struct {
        Words words;
        StartAction action;
        std::string directory;
    } cases[] = {
        {{"--help"}, StartAction::help, ""},
        {{"-h"}, StartAction::help, ""},
        {{"--version"}, StartAction::version, ""},
        {{"-C", "słowa"}, StartAction::interactive, "słowa"},
        {{"--dir", "/tmp/x"}, StartAction::interactive, "/tmp/x"},
        {{"-Cdir"}, StartAction::interactive, "dir"},
        {{"--dir=dir"}, StartAction::interactive, "dir"},
        // A folder whose name looks like an option is still a folder.
        {{"-C", "--help"}, StartAction::interactive, "--help"},
        // Each -C is taken relative to the one before, as in make and git.
        {{"-C", "a", "--dir", "b"}, StartAction::interactive, "a/b"},
        {{"-C", "a", "-C", "/abs"}, StartAction::interactive, "/abs"},
        {{"--"}, StartAction::interactive, ""},
        // --help and --version act when they are read; a later mistake is never looked at.
        {{"--help", "--nonsense"}, StartAction::help, ""},
        {{"-C", "a", "--version", "x"}, StartAction::version, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CommandLine line = parse_command_line(c.words);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.error, "");
    }
}

// An empty folder name counts as a missing one, and the message names the option without its "=".
// In the -x row the mistake is read before --help, so the error wins. ESC and BEL each become one
// question mark.
TEST(CommandLine, MistakesAreExplainedWithoutRunningAnything) {
    const struct {
        Words words;
        std::string error;
    } cases[] = {
        {{"--nonsense"}, "nieznana opcja „--nonsense”"},
        {{"-x", "--help"}, "nieznana opcja „-x”"},
        {{"--help=yes"}, "nieznana opcja „--help=yes”"},
        {{"-C"}, "opcja „-C” wymaga nazwy katalogu"},
        {{"--dir"}, "opcja „--dir” wymaga nazwy katalogu"},
        {{"-C", ""}, "opcja „-C” wymaga nazwy katalogu"},
        {{"--dir="}, "opcja „--dir” wymaga nazwy katalogu"},
        // Control bytes never reach the terminal from a message.
        {{"--\x1b]2;x\a"}, "nieznana opcja „--?]2;x?”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CommandLine line = parse_command_line(c.words);
        EXPECT_EQ(line.action, StartAction::error);
        EXPECT_EQ(line.error, c.error);
    }
}

// Once the command is found, the rest is passed on unread and in order: --help after import is an
// argument and does not ask for the program's help. A lone "-" is an ordinary word, and "--" lets
// even --odd be a command.
TEST(CommandLine, TheFirstOtherWordIsACommandThatOwnsTheRest) {
    const struct {
        Words words;
        std::string directory;
        std::string command;
        Words arguments;
    } cases[] = {
        {{"export"}, "", "export", {}},
        {{"-C", "d", "import", "--help", "-C", "x"}, "d", "import", {"--help", "-C", "x"}},
        {{"--", "--odd"}, "", "--odd", {}},
        {{"-"}, "", "-", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const CommandLine line = parse_command_line(c.words);
        EXPECT_EQ(line.action, StartAction::command);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.arguments, c.arguments);
    }
}

}  // namespace
