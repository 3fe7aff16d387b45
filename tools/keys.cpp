// trelvik-keys: shows the key codes the terminal layer delivers, one line per key, as the
// screens would read them. "q" ends it. For checking the key table on a terminal by hand,
// and for the tests of the terminal layer.
#include <cstdio>

#include "platform/console.hpp"
#include "platform/terminal.hpp"

int main() {
    platform::Terminal terminal;
    platform::print("Keys (q ends):\n");
    try {
        for (;;) {
            const unsigned char key = platform::read_key();
            if (key == 'q') return 0;
            platform::print_format("%u\n", key);
        }
    } catch (const platform::InputClosed&) {
        return 0;
    }
}
