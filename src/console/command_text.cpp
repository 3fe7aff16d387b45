/*
 * Builds the message texts the commands share and makes words from the command line harmless to
 * print.
 */
#include "console/command_text.hpp"

std::string printable_word(std::string_view utf8) {
    std::string text(utf8);
    for (char& c : text) {
        // Unsigned, since bytes of multi-byte UTF-8 characters could otherwise be negative and be
        // replaced as control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return text;
}

std::string quoted_word(std::string_view utf8) {
    return "„" + printable_word(utf8) + "”";
}

std::string missing_dictionary_message(std::string_view name) {
    return "nie ma słownika " + quoted_word(name);
}

bool report_failure(std::ostream& err, std::string_view message) {
    err << "trelvik: " << message << "\n";
    return false;
}
