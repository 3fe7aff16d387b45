// The program's command line, whole: its options, the folder to run in, the companion
// commands and their arguments, the usage text, the messages for what is wrong with a command
// line, and the exit statuses.
//
//     trelvik [-C DIR | --dir DIR]... [COMMAND [ARGUMENTS...]]
//     trelvik --help | --version
//
//     export DICTIONARY [FILE] [--format csv|tsv|ssv|excel]
//     import FILE DICTIONARY [--format csv|tsv|ssv|excel|dictd] [--skip-bad] [--common LEVEL]
//     check [DICTIONARY]
//     learn [DICTIONARY] [--new N] [--direction en|pl|both]
//     cards [DICTIONARY]
//     stats [DICTIONARY] [--days N] [--format tsv]
//     say TEXT [--lang en|en-gb|en-us|pl] [--wav FILE]
//
// The parsers are pure: they read the words and decide; they never print, look at the file
// system or change anything. main() carries out what parse_command_line() decides; a
// companion command is parsed only once the folder has been entered, so that a folder that
// cannot be entered is reported before anything about the command.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exchange/companion.hpp"
#include "exchange/say.hpp"
#include "learning/cards_command.hpp"
#include "learning/learn.hpp"
#include "learning/stats_command.hpp"

// The exit statuses.
inline constexpr int exit_success = 0;
// A companion command refused the work or failed.
inline constexpr int exit_failure = 1;
// A command line the program does not understand, or a folder it cannot enter.
inline constexpr int exit_usage_error = 2;

enum class StartAction {
    interactive,  // no command: the program on the console, as always
    help,         // print usage_text() and end with exit_success
    version,      // print version_text() and end with exit_success
    command,      // run the companion command `command` with `arguments`
    error,        // report `error` with report_usage_error()
};

struct CommandLine {
    StartAction action = StartAction::interactive;
    // The folder to run in (after every -C), or empty for the current folder.
    std::string directory;
    std::string command;
    std::vector<std::string> arguments;
    std::string error;
};

// Parses the words after the program's name. Options come before the command; every word
// after the command, options included, belongs to the command. "--" ends the options.
// --help and --version act as soon as they are read, as GNU programs do.
CommandLine parse_command_line(const std::vector<std::string>& words);

// A companion command with its arguments checked.
using CompanionOrder = std::variant<ExportOrder, ImportOrder, CheckOrder, learning::LearnOrder,
                                    learning::CardsOrder, learning::StatsOrder, SayOrder>;

// Parses the arguments of the companion command `name`: its options may stand anywhere among
// its other words, "--" ends them, and "-" is a word. What is wrong with them as a message;
// nothing when `name` is no companion command.
std::optional<std::variant<CompanionOrder, std::string>> parse_companion_command(
    std::string_view name, const std::vector<std::string>& arguments);

// Runs the companion command `name` with `arguments` in the current folder, writing to `out`
// and `err`; its exit status, or nothing when `name` is no companion command.
std::optional<int> run_companion_command(std::string_view name,
                                         const std::vector<std::string>& arguments,
                                         std::ostream& out, std::ostream& err);

// The one way a command line's mistake is reported: "trelvik: " and the message on `err`,
// then the line that points to --help. Returns exit_usage_error.
int report_usage_error(std::ostream& err, std::string_view message);

// What --help prints (UTF-8).
std::string usage_text();

// What --version prints.
std::string version_text();

// Messages for what only main() can find out: the command is not known, or the folder given
// with -C cannot be entered.
std::string unknown_command_message(std::string_view name);
std::string bad_directory_message(std::string_view directory);
