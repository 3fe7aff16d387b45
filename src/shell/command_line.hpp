// The program's command line: its options, the folder to run in, the messages for what is
// wrong with a command line, and the exit statuses. The companion commands' own arguments are
// companion_commands.hpp's; the help and version texts usage.hpp's.
//
//     trelvik [-C DIR | --dir DIR]... [COMMAND [ARGUMENTS...]]
//     trelvik --help | --version
//
// The parser is pure: it reads the words and decides; it never prints, looks at the file
// system or changes anything. main() carries out what parse_command_line() decides; a
// companion command is parsed only once the folder has been entered, so that a folder that
// cannot be entered is reported before anything about the command.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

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

// The way a mistake in the command line or in a companion command's arguments is reported:
// "trelvik: " and the message on `err`, then the line that points to --help. Returns
// exit_usage_error. (A command that fails at its work says why in its own line, "trelvik: "
// and the reason, and ends with exit_failure.)
int report_usage_error(std::ostream& err, std::string_view message);

// Messages for what only main() can find out: the command is not known, or the folder given
// with -C cannot be entered.
std::string unknown_command_message(std::string_view name);
std::string bad_directory_message(std::string_view directory);

// Messages for an option, of the program or of a companion command, that is not known or
// lacks its value (`what`: the value it wants, "nazwy katalogu", "liczby").
std::string unknown_option_message(std::string_view option);
std::string missing_value_message(std::string_view option, std::string_view what);
