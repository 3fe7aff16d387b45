// The console's rendered output (UTF-8 text and the few escape sequences console.cpp writes),
// cut into pieces, so that a Windows console can carry each out: the title through
// SetConsoleTitleW, and everything through the console API where the console takes no
// escape sequences.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

struct OutputPiece {
    enum class Kind {
        text,          // UTF-8 text with its control bytes (CR, LF, BS, BEL)
        home,          // ESC [ H
        move_to,       // ESC [ row ; column H (from 1)
        clear_window,  // ESC [ 2 J
        clear_line,    // ESC [ K: to the end of the line
        forward,       // ESC [ n C
        colour,        // ESC [ 0 ; n m or ESC [ 0 m: number is n, or 0 for the own colours
        title,         // ESC ] 2 ; text ESC backslash: text is the title
        other,         // any other sequence, kept whole in text
    };
    Kind kind;
    std::string_view text;  // the bytes of the piece (for a title, the title alone)
    int number = 0;         // the count, the colour, or the row
    int column = 0;
};

// Cuts `output` into pieces, in order. An unfinished sequence at the end is one `other` piece.
std::vector<OutputPiece> split_output(std::string_view output);

}  // namespace platform
