#pragma once

#include <cstddef>

// The columns the screens are laid out for.
inline constexpr std::size_t screen_width = 80;

// Prints `text` centred on an 80-column line: (80 - length) / 2 blanks first, every byte of
// the text counted (a trailing "\n" too). No line break is added.
void center(const char* text);

// A failure message on a cleared red screen: ten empty lines, `text` centred, a key, then the
// usual colours again.
void show_red_message(const char* text);
