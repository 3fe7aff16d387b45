// The window titles of the screens, which all begin with the program's name and version.
#pragma once

#include <string>
#include <string_view>

// "Trelvik v 2.1" followed by `rest` (code page 852); the version is the build's.
std::string window_title(std::string_view rest = {});

// Sets the window title to window_title(rest).
void set_window_title(std::string_view rest = {});
