/*
 * Lets the user pick a dictionary by letter or catalogue number and hands its path back through
 * the caller's buffer. podaj reads the catalogue afresh on each call, lists it, and matches the
 * typed text against the letters before trying it as a number. The buffer is written only on the
 * paths that return true.
 */
#include "storage/podaj.hpp"

#include <cstdio>
#include <string>

#include "console/line_editor.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/catalogue.hpp"
#include "storage/dictionary_file.hpp"

void show_no_such_index() {
    platform::clear_screen();
    platform::set_colour(platform::Colour::red);
    platform::print("\n\n\n\n\n\n\n\n\n\n                          TAKI INDEX NIE ISTNIEJE!!!\n");
    platform::wait_for_key();
    platform::set_colour(platform::Colour::normal);
}

bool podaj(char* path, bool) {
    platform::clear_screen();
    // An unreadable catalogue counts as an empty one, so A and B can still be chosen.
    const std::string catalogue = platform::read_file(catalogue_file).value_or("");
    const auto lines = catalogue_lines(catalogue);
    platform::print("\n A - słownik główny\n B - słownik z wyrazami najważniejszymi\n\n"_cp852);
    list_catalogue(lines);
    platform::print("\nChcę skorzystać ze słownika nr >> "_cp852);

    char typed[6] = {};
    if (Duza_litera(typed, sizeof typed, false, 0, false, true, false) == 0) return false;
    // Only the first character decides, so "Abc" picks the main dictionary too.
    if (typed[0] == 'A' || typed[0] == 'a') {
        copy_text(path, choice_buffer_size, main_dictionary);
        return true;
    }
    if (typed[0] == 'B' || typed[0] == 'b') {
        copy_text(path, choice_buffer_size, important_words_dictionary);
        return true;
    }
    // "%i" reads a sign, then decimal digits, "0x" and hexadecimal digits, or 0 and octal.
    int number = 0;
    // Text behind the number is ignored: "12x" gives 12, "010" gives 8. Without a leading number
    // the result isn't 1 and nothing is chosen.
    const CatalogueLine* chosen = std::sscanf(typed, "%i", &number) == 1
                                      ? numbered_line(lines, number, choice_buffer_size)
                                      : nullptr;
    if (chosen == nullptr) {
        show_no_such_index();
        return false;
    }
    copy_text(path, choice_buffer_size, chosen->text);
    return true;
}
