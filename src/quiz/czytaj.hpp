#pragma once

#include "settings/settings_file.hpp"

// One quiz session over one dictionary: false asks the English words, true the Polish
// meanings. Returns to the main menu when the session ends.
void Czytaj(const Settings& settings, bool po_polsku);
