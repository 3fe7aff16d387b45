/*
 * Builds the title in one function, whose result the setter hands to the platform layer.
 */
#include "console/window_title.hpp"

#include "platform/console.hpp"
#include "program_version.hpp"

std::string window_title(std::string_view rest) {
    std::string title = "Trelvik v ";
    title += program_version;
    title += rest;
    return title;
}

void set_window_title(std::string_view rest) {
    platform::set_title(window_title(rest));
}
