// "Podaj słowo po angielsku", "Podaj słowo po polsku", "Podaj inne znaczenia": the prompts of
// a new entry on the add screens (keys 1 to 4 of the dictionary menu) and the modification
// (key 8).
#include "screens/entry_input.hpp"

#include <cstring>

#include "console/line_editor.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "storage/record.hpp"

namespace {

constexpr unsigned english_capacity = english_word_limit + 1;
constexpr unsigned polish_capacity = polish_text_limit + 1;

// Reads one input with the options every entry field uses: capital first, small letters after.
bool read_field(char* field, unsigned capacity) {
    return edit_line(field, capacity, {.lower_rest = true}) != LineEnd::cancelled;
}

bool ends_with_blank(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == ' ';
}

// Reads further meanings into `polish` while each input ends with a blank; false on ESC.
bool read_further_meanings(char (&polish)[polish_capacity + 1]) {
    platform::print("\n");
    char further[polish_capacity + 1] = {};
    for (;;) {
        const std::size_t length = std::strlen(polish);
        if (length > polish_capacity - 2) {
            polish[length - 1] = '\0';  // no room for another meaning: drop the blank
            return true;
        }
        platform::print("\nPodaj inne znaczenia:     ");
        if (!read_field(further, static_cast<unsigned>(polish_capacity - length))) return false;
        std::strcat(polish, further);
        if (!ends_with_blank(further) || further[0] == ' ') return true;
    }
}

}  // namespace

std::optional<TypedEntry> type_entry() {
    char english[english_capacity] = {};
    char polish[polish_capacity + 1] = {};
    platform::clear_screen();
    platform::print("Podaj słowo po angielsku: "_cp852);
    if (!read_field(english, english_capacity)) return std::nullopt;
    platform::print("\nPodaj słowo po polsku:    "_cp852);
    if (!read_field(polish, polish_capacity)) return std::nullopt;
    if (ends_with_blank(polish) && !read_further_meanings(polish)) return std::nullopt;
    return TypedEntry{english, polish};
}
