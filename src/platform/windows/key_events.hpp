// Key events of the Windows console, as the key codes the screens read (see keys.hpp): the
// same codes the terminal's key decoder delivers on POSIX systems.
#pragma once

#include <string>

namespace platform {

// One key event as ReadConsoleInputW reports it.
struct ConsoleKeyEvent {
    bool key_down = true;
    unsigned repeat = 1;
    unsigned virtual_key = 0;
    wchar_t character = 0;  // the UTF-16 unit the key types, 0 for none
};

// Appends the key codes of one event to `keys`: a typed character as its code page 852 byte
// (ENTER 13, BACKSPACE 8, ESC 27; AltGr letters such as ą included; nothing for a character
// code page 852 lacks), a function or cursor key as its two bytes, nothing for anything else.
// A key held down gives its codes once for every repeat.
void append_console_key(const ConsoleKeyEvent& event, std::string& keys);

}  // namespace platform
