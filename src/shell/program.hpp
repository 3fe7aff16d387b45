// Start-up and the main menu.
#pragma once

#include "settings/settings_file.hpp"

// The whole program as it runs on the console: start-up (title, random seed, settings or
// the first-run set-up, the catalogue tidy), then the main menu until ESC. The settings are
// this function's for the run. Returns 0.
int run_program();

// The main menu: each listed key runs its screen and redraws the menu; ESC returns. The
// screens use and change `settings`.
void main_menu(Settings& settings);
