/*
 * Centres text by printing blanks before it, and builds on that a red failure screen that waits
 * for a key.
 */
#include "console/center.hpp"

#include <cstring>
#include <string>

#include "platform/console.hpp"

void center(const char* text) {
    const std::size_t length = std::strlen(text);
    // The test keeps the unsigned subtraction from wrapping for text wider than the screen; 20
    // characters get 30 blanks.
    const std::size_t blanks = length < screen_width ? (screen_width - length) / 2 : 0;
    platform::print(std::string(blanks, ' ') + text);
}

void show_red_message(const char* text) {
    platform::clear_screen();
    platform::print("\n\n\n\n\n\n\n\n\n\n");
    platform::set_colour(platform::Colour::red);
    center(text);
    platform::wait_for_key();
    platform::set_colour(platform::Colour::normal);
}
