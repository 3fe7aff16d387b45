#include "maintenance/entry_input.hpp"

#include <cstring>

#include "console/buffers.hpp"
#include "console/line_editor.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"

namespace {

constexpr unsigned polish_capacity = sizeof cr1 - 1;  // 254 characters and the NUL

// Reads one input with the options every entry field uses: capital first, small letters after.
bool read_field(char* field, unsigned capacity) {
    return edit_line(field, capacity, {.lower_rest = true}) != LineEnd::cancelled;
}

bool ends_with_blank(const char* text) {
    const std::size_t length = std::strlen(text);
    return length > 0 && text[length - 1] == ' ';
}

}  // namespace

bool type_entry() {
    platform::clear_screen();
    platform::print("Podaj słowo po angielsku: "_cp852);
    if (!read_field(cr2, sizeof cr2)) return false;
    platform::print("\nPodaj słowo po polsku:    "_cp852);
    if (!read_field(cr1, polish_capacity)) return false;

    if (!ends_with_blank(cr1)) return true;
    platform::print("\n");
    for (;;) {
        const std::size_t length = std::strlen(cr1);
        if (length > polish_capacity - 2) {
            cr1[length - 1] = '\0';  // no room for another meaning: drop the blank
            return true;
        }
        platform::print("\nPodaj inne znaczenia:     ");
        if (!read_field(inne, static_cast<unsigned>(polish_capacity - length))) return false;
        std::strcat(cr1, inne);
        if (!ends_with_blank(inne) || inne[0] == ' ') return true;
    }
}
