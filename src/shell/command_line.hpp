// The program's command line: options, the folder to run in, and a companion command.
//
//     trelvik [-C DIR | --dir DIR]... [COMMAND [ARGUMENTS...]]
//     trelvik --help | --version
//
// Parsing is pure: it reads the words and decides; it never prints, looks at the file system
// or changes anything. main() carries out the result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class StartAction {
    interactive,  // no command: the program on the console, as always
    help,         // print usage_text() and end with 0
    version,      // print version_text() and end with 0
    command,      // run the companion command `command` with `arguments`
    error,        // print `error` with the hint to --help and end with exit_usage_error
};

struct CommandLine {
    StartAction action = StartAction::interactive;
    // The folder to run in (after every -C), or empty for the current folder.
    std::string directory;
    std::string command;
    std::vector<std::string> arguments;
    std::string error;
};

// The exit status for a command line the program does not understand.
inline constexpr int exit_usage_error = 2;

// Parses the words after the program's name. Options come before the command; every word
// after the command, options included, belongs to the command. "--" ends the options.
// --help and --version act as soon as they are read, as GNU programs do.
CommandLine parse_command_line(const std::vector<std::string>& words);

// What --help prints (UTF-8).
std::string usage_text();

// What --version prints.
std::string version_text();

// The line that follows an error: how to see the usage.
std::string usage_hint();

// Messages for what only main() can find out: the command is not known, or the folder given
// with -C cannot be entered.
std::string unknown_command_message(std::string_view name);
std::string bad_directory_message(std::string_view directory);
