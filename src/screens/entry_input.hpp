// Typing a new dictionary entry, as the add and the modify screens ask for it.
#pragma once

#include <optional>
#include <string>

// An entry as typed, code page 852.
struct TypedEntry {
    std::string english;  // at most 31 characters
    std::string polish;   // at most 254 characters
};

// Clears the screen and reads an entry: the English word (at most 31 characters), the Polish
// text (at most 254), and, while the Polish text and then each further input end with a blank,
// one more meaning at a time, appended to the Polish text. Every input has its first letter
// capitalised and the rest lowercased. Nothing when the user pressed ESC at any prompt.
std::optional<TypedEntry> type_entry();
