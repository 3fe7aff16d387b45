// The settings file Settings.stg, read and written without a word on the screen.
//
// Settings.stg holds 17 bytes: hide_correct_answer, in_file_order, show_counts and limit_on
// (one byte each, 0 or 1), answer_limit (4 bytes, little-endian), the first 6 bytes of
// limit_text (NUL-padded), then auto_save, back_up_dictionaries and accept_inflection (one
// byte each).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.hpp"
#include "storage/file_names.hpp"

// The nine settings, in file order. The program holds one value of them for its whole run and
// passes it to the screens that use it.
struct Settings {
    // After a wrong answer the quiz does not show the right one.
    bool hide_correct_answer = false;
    // The quiz asks the entries in file order, not at random.
    bool in_file_order = false;
    // A quiz session ends with the counts of good and bad answers.
    bool show_counts = false;
    // A quiz session ends after `answer_limit` questions.
    bool limit_on = false;
    unsigned answer_limit = 0;
    // The answer limit as the user typed it (digits), shown by the options screen; only its
    // first stored_limit_text bytes are stored.
    char limit_text[32] = {};
    // Leaving the options screen (which always saves) also takes away the mark of changes not
    // saved.
    bool auto_save = false;
    // Adding words to a dictionary copies it to BAK first.
    bool back_up_dictionaries = false;
    // The quiz accepts inflected forms of a Polish meaning.
    bool accept_inflection = false;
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
