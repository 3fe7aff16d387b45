#pragma once

#include "settings/settings_file.hpp"

// The dictionary menu: adding words, user dictionaries, finding entries to change, the
// entry listing. Returns to the main menu on ESC.
void dictionary_menu(const Settings& settings);
