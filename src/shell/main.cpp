/*
 * Carries out the parsed command line in a fixed order. Help, version and mistakes are answered at
 * once, without entering the folder; the other two actions enter it first, so relative file names
 * used later resolve there. The chosen path's result becomes the exit status.
 */
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/console.hpp"
#include "platform/program_arguments.hpp"
#include "platform/terminal.hpp"
#include "shell/command_line.hpp"
#include "shell/companion_commands.hpp"
#include "shell/program.hpp"
#include "shell/usage.hpp"

namespace {

// Runs a companion command in the current folder, without the terminal's screens; its exit
// status.
int run_command(const CommandLine& line) {
    // An empty result means the name is unknown; a known command that fails brings its own status
    // and is not reported again here.
    if (const auto status =
            run_companion_command(line.command, line.arguments, std::cout, std::cerr)) {
        return *status;
    }
    return report_usage_error(std::cerr, unknown_command_message(line.command));
}

int run_interactive() {
    // Declared outside the try block, so it outlives the handler and is destroyed on either
    // return.
    platform::Terminal terminal;
    try {
        return run_program();
    } catch (const platform::InputClosed&) {
        return exit_success;  // the terminal hung up or the input ended
    }
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = parse_command_line(platform::program_arguments(argc, argv));
    switch (line.action) {
        case StartAction::help:
            std::cout << usage_text();
            return exit_success;
        case StartAction::version:
            std::cout << version_text();
            return exit_success;
        case StartAction::error:
            return report_usage_error(std::cerr, line.error);
        case StartAction::interactive:
        case StartAction::command:
            break;
    }
    if (!line.directory.empty()) {
        // With an error_code a failed change comes back as a value, not an exception, and ends as
        // a usage error before any command runs.
        std::error_code failed;
        // The folder's name is UTF-8 on every system.
        std::filesystem::current_path(std::u8string(line.directory.begin(), line.directory.end()),
                                      failed);
        if (failed) return report_usage_error(std::cerr, bad_directory_message(line.directory));
    }
    return line.action == StartAction::command ? run_command(line) : run_interactive();
}
