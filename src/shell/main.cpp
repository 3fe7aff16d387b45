#include <iostream>
#include <string>
#include <vector>

#include "exchange/companion.hpp"
#include "platform/console.hpp"
#include "platform/program_arguments.hpp"
#include "platform/terminal.hpp"
#include "shell/program.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = platform::program_arguments(argc, argv);
    if (!arguments.empty()) {
        // A companion command runs without the terminal's screens.
        const std::vector<std::string> args(arguments.begin() + 1, arguments.end());
        if (auto status = run_companion_command(arguments[0], args, std::cout, std::cerr))
            return *status;
        std::cerr << "trelvik: nieznane polecenie " << arguments[0] << "\n";
        return 2;
    }
    platform::Terminal terminal;
    try {
        return run_program();
    } catch (const platform::InputClosed&) {
        return 0;  // the terminal hung up or the input ended
    }
}
