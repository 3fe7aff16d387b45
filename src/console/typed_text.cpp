#include "console/typed_text.hpp"

#include "console/polish_letters.hpp"

std::size_t type_as_entry_text(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Konwersja(&text[i], false, false, false)) return i;
        if (i == 0) {
            Konwersja(&text[i], true, false, false);
        } else {
            Konwersja(&text[i], false, false, true);
        }
    }
    return std::string::npos;
}
