#include "console/typed_text.hpp"

#include "console/polish_letters.hpp"

std::size_t type_as_entry_text(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (Konwersja(&text[i], LetterMode::filter)) return i;
        Konwersja(&text[i], i == 0 ? LetterMode::to_upper : LetterMode::to_lower);
    }
    return std::string::npos;
}
