#include "platform/console.hpp"
#include "platform/terminal.hpp"
#include "shell/program.hpp"

int main() {
    platform::Terminal terminal;
    try {
        return run_program();
    } catch (const platform::InputClosed&) {
        return 0;  // the terminal hung up or the input ended
    }
}
