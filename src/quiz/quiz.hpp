#pragma once

#include "settings/settings_file.hpp"

// The language the answers are typed in: English words asked by their meanings ("Podaj po
// angielsku"), or Polish meanings asked by their English word ("Podaj po polsku").
enum class AnswerLanguage { english, polish };

// One quiz session over one dictionary, until ESC or the answer limit; then the counts.
// Returns to the main menu when the session ends.
void run_quiz(const Settings& settings, AnswerLanguage language);
