// "Dodaj do słownika nr" and "Usuń słownik nr": the choice of a user dictionary (keys 3 and 0
// of the dictionary menu), and the messages about the catalogue FileList.ini.
#include "screens/catalogue_screens.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/file_names.hpp"

namespace {

// A typed number of a user dictionary: at most 9 digits.
constexpr unsigned number_capacity = 10;

// The failure of an operation that needs the catalogue: its message centred, a key, and the
// folder Moje made in case it was what was missing.
void report_catalogue_failure(const char* message) {
    center(message);
    platform::wait_for_key();
    platform::make_folder(user_folder);
}

// At most `length` characters of `text`, up to a 0x00 byte, as a printed text.
std::string printed(std::string_view text, std::size_t length) {
    const std::string_view cut = text.substr(0, length);
    return std::string(cut.substr(0, cut.find('\0')));
}

}  // namespace

void list_catalogue(const std::vector<CatalogueLine>& lines) {
    unsigned number = 0;
    for (const auto& line : lines) {
        // The name behind a folder is cut to 255 characters; a line without one is whole.
        const std::string_view name = shown_name(line.text);
        const bool in_folder = name.size() < line.text.size();
        platform::print_format("%2u - %s\n", ++number,
                               printed(name, in_folder ? 255 : name.size()).c_str());
    }
}

void show_already_listed(std::string_view path) {
    platform::print_format(
        "\n\n\n\n                   Plik o nazwie \"%s\" już istnieje!!!\a\n"_cp852,
        printed(shown_name(path), 127).c_str());
    platform::wait_for_key();
}

void show_registration_failure() {
    report_catalogue_failure("BŁĄD nr.1"_cp852);
}

void show_unusable_line() {
    show_red_message("TEN WPIS NIE WSKAZUJE SŁOWNIKA W FOLDERZE MOJE!!!"_cp852);
}

void show_no_dictionary_listed() {
    report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA\n"_cp852);
}

void show_catalogue_not_written() {
    report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t"_cp852);
}

std::optional<ChosenLine> choose_listed_line(LinePurpose purpose) {
    const auto catalogue = read_catalogue();
    if (!catalogue || !platform::name_taken(catalogue_file)) {
        show_no_dictionary_listed();
        return std::nullopt;
    }
    ChosenLine chosen{*catalogue};
    const auto lines = catalogue_lines(chosen.catalogue);
    list_catalogue(lines);
    platform::print(purpose == LinePurpose::remove ? "\nUsuń słownik nr >> "_cp852
                                                   : "\nDodaj do słownika nr >> "_cp852);

    char typed[number_capacity] = {};
    if (edit_line(typed, sizeof typed, {.digits_only = true}) == LineEnd::cancelled) {
        return std::nullopt;
    }
    unsigned number = 0;
    if (std::sscanf(typed, "%u", &number) != 1) number = 0;
    if (numbered_line(lines, number) == nullptr) {
        platform::print("\n");
        center("TAKI INDEX NIE ISTNIEJE!!!");
        platform::wait_for_key();
        return std::nullopt;
    }
    chosen.index = number - 1;
    tidy_catalogue(CatalogueTidy::after_choice);
    return chosen;
}

std::optional<std::string> choose_dictionary_to_add_to() {
    const std::optional<ChosenLine> chosen = choose_listed_line(LinePurpose::add_to);
    if (!chosen) return std::nullopt;
    const CatalogueLine line = chosen->line();
    if (!usable_dictionary_path(line.text)) {
        show_unusable_line();
        return std::nullopt;
    }
    return std::string(line.text);
}
