// The settings file Settings.stg, read and written without a word on the screen.
//
// Settings.stg holds 17 bytes: Do_show_if, Losownie_po_kolei, DobreZle and Limit (one byte
// each, 0 or 1), sesja (4 bytes, little-endian), the first 6 bytes of slownie (NUL-padded),
// then AutoZapis, Kopie and Odmiana (one byte each).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "storage/file_names.hpp"

// The nine settings, in file order (their meanings: settings.hpp).
struct Settings {
    bool do_show_if = false;
    bool losowo_po_kolei = false;
    bool dobre_zle = false;
    bool limit = false;
    unsigned sesja = 0;
    char slownie[32] = {};  // only its first stored_limit_text bytes are stored
    bool auto_zapis = false;
    bool kopie = false;
    bool odmiana = false;
};

// How many bytes of the limit's text the file holds.
inline constexpr std::size_t stored_limit_text = 6;

// The file's 17 bytes for `settings`.
std::string settings_bytes(const Settings& settings);

// Reads the fields that `bytes` reach into `settings`; a field the bytes reach only in part
// gets the bytes that are there, and the fields beyond keep their values, as do the bytes of
// the limit's text past the stored ones. Any non-zero flag byte means "on"; bytes past the
// 17th are ignored.
void read_settings_bytes(std::string_view bytes, Settings& settings);

// Loads Settings.stg into `settings`; false, with nothing changed, when it cannot be read
// (missing, not a regular file, no permission).
bool load_settings(Settings& settings, platform::FileError& error);

// Replaces Settings.stg atomically; false, with the old file as it was, when that fails.
bool save_settings(const Settings& settings, platform::FileError& error);
