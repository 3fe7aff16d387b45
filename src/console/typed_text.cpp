/*
 * Tests each character before converting it, so the refused one stays as it came.
 */
#include "console/typed_text.hpp"

#include "console/letters.hpp"

std::size_t type_as_entry_text(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!is_typeable(text[i])) return i;
        text[i] = i == 0 ? capital_letter(text[i]) : small_letter(text[i]);
    }
    return std::string::npos;
}
