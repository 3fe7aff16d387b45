// Colour on standard output, for a companion command that prints a report (UTF-8 text, not the
// screens of the console).
#pragma once

#include <string>
#include <string_view>

#include "platform/screen_model.hpp"

namespace platform {

// Whether the user lets programs colour what they show: NO_COLOR is not set (or empty). The
// learning session's screens honour it as the reports do.
bool colour_wanted();

// Whether a report on standard output may be coloured: it goes to a terminal (on Windows, a
// console that takes escape sequences already), and NO_COLOR is not set.
bool colour_on_standard_output();

// `text` in `colour` for such a terminal, the terminal's own colours after it.
std::string in_colour(std::string_view text, Colour colour);

}  // namespace platform
