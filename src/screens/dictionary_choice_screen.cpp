// "Chcę skorzystać ze słownika nr": the dictionary choice that opens the quiz (keys 2 and 3
// of the main menu), the entry listing and the search (keys TAB, 8 and 9 of the dictionary
// menu).
#include "screens/dictionary_choice_screen.hpp"

#include <string>

#include "console/line_editor.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "screens/catalogue_screens.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_names.hpp"

namespace {

// A typed choice: A, B or a number, at most 5 characters.
constexpr unsigned choice_capacity = 6;

}  // namespace

void show_no_such_index() {
    platform::clear_screen();
    platform::set_colour(platform::Colour::red);
    platform::print("\n\n\n\n\n\n\n\n\n\n                          TAKI INDEX NIE ISTNIEJE!!!\n");
    platform::wait_for_key();
    platform::set_colour(platform::Colour::normal);
}

std::optional<std::string> choose_dictionary() {
    platform::clear_screen();
    const std::string catalogue = read_catalogue().value_or("");
    const auto lines = catalogue_lines(catalogue);
    platform::print("\n A - słownik główny\n B - słownik z wyrazami najważniejszymi\n\n"_cp852);
    list_catalogue(lines);
    platform::print("\nChcę skorzystać ze słownika nr >> "_cp852);

    char typed[choice_capacity] = {};
    if (edit_line(typed, sizeof typed, {.help_key = true}) == LineEnd::cancelled) {
        return std::nullopt;
    }
    DictionaryChoice choice = dictionary_of_choice(typed, lines);
    switch (choice.outcome) {
        case DictionaryChoice::Outcome::no_such_index:
            show_no_such_index();
            return std::nullopt;
        case DictionaryChoice::Outcome::unusable_line:
            show_unusable_line();
            return std::nullopt;
        case DictionaryChoice::Outcome::chosen:
            break;
    }
    return std::move(choice.path);
}
