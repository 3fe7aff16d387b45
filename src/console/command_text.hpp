// Words from the command line as the commands' messages show them, and the messages the
// commands share. UTF-8.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

// A word from the command line as a message shows it: every control byte becomes '?', so that
// nothing typed reaches the terminal as a command.
std::string printable_word(std::string_view utf8);

// The same in Polish quotes: „word”.
std::string quoted_word(std::string_view utf8);

// The message for a dictionary name that names no dictionary: nie ma słownika „name”.
std::string missing_dictionary_message(std::string_view name);

// How a command that fails at its work says why: "trelvik: " and the message, a line on `err`.
// Returns false, for the command to return.
bool report_failure(std::ostream& err, std::string_view message);
