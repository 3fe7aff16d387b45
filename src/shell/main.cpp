#include <iostream>
#include <string>
#include <vector>

#include "exchange/companion.hpp"
#include "platform/console.hpp"
#include "platform/terminal.hpp"
#include "shell/program.hpp"

int main(int argc, char** argv) {
    if (argc > 1) {
        // A companion command runs without the terminal's screens.
        const std::vector<std::string> args(argv + 2, argv + argc);
        if (auto status = run_companion_command(argv[1], args, std::cout, std::cerr))
            return *status;
        std::cerr << "trelvik: nieznane polecenie " << argv[1] << "\n";
        return 2;
    }
    platform::Terminal terminal;
    try {
        return run_program();
    } catch (const platform::InputClosed&) {
        return 0;  // the terminal hung up or the input ended
    }
}
