// The screens' side of the settings file Settings.stg: reading and writing it with a message
// when that fails (its layout and the silent reading and writing: settings_file.hpp).
#pragma once

#include "settings/settings_file.hpp"

// Loads Settings.stg into `settings`. When the file does not open: shows that it is damaged
// or missing, waits for a key, deletes it, clears the screen and returns false. A short file
// leaves the settings it does not reach as they were.
bool load_settings_or_report(Settings& settings);

// Writes `settings` to Settings.stg, replacing the file atomically. When it cannot be
// written: shows that, waits for a key and returns false; the old file stays as it was.
bool save_settings_or_report(const Settings& settings);
