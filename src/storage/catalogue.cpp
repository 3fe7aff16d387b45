#include "storage/catalogue.hpp"

#include <cstdio>
#include <cstring>
#include <string>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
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

// The catalogue listed, and the number of one of its lines read. Nothing when there is no
// catalogue, on ESC, or when the number names no line (after the message where there is one).
struct Chosen {
    std::string catalogue;
    std::size_t index = 0;  // of the chosen line in catalogue_lines(catalogue)

    CatalogueLine line() const { return catalogue_lines(catalogue)[index]; }
};
std::optional<Chosen> choose_line(bool remove) {
    Chosen chosen;
    const auto catalogue = read_catalogue();
    if (!catalogue || !platform::name_taken(catalogue_file)) {
        report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA\n"_cp852);
        return std::nullopt;
    }
    chosen.catalogue = *catalogue;
    const auto lines = catalogue_lines(chosen.catalogue);
    list_catalogue(lines);
    platform::print(remove ? "\nUsuń słownik nr >> "_cp852 : "\nDodaj do słownika nr >> "_cp852);

    char typed[number_capacity] = {};
    if (edit_line(typed, sizeof typed, {.digits_only = true}) == LineEnd::cancelled) {
        return std::nullopt;
    }
    unsigned number = 0;
    if (std::sscanf(typed, "%u", &number) != 1) number = 0;
    const CatalogueLine* line = numbered_line(lines, number);
    if (line == nullptr) {
        platform::print("\n");
        center("TAKI INDEX NIE ISTNIEJE!!!");
        platform::wait_for_key();
        return std::nullopt;
    }
    chosen.index = number - 1;
    return chosen;
}

}  // namespace

void list_catalogue(const std::vector<CatalogueLine>& lines) {
    unsigned number = 0;
    for (const auto& line : lines) {
        std::string text(line.text);
        const bool in_folder = text.find('/') != std::string::npos;
        char name[path_buffer_size];
        Inne_znaczenie2(true, '/', text.data(), name, sizeof name);
        platform::print_format("%2u - %s\n", ++number, in_folder ? name : text.c_str());
    }
}

void show_already_listed(const char* path) {
    std::string text(path);
    char name[128];
    Inne_znaczenie2(true, '/', text.data(), name, sizeof name);
    platform::print_format(
        "\n\n\n\n                   Plik o nazwie \"%s\" już istnieje!!!\a\n"_cp852, name);
    platform::wait_for_key();
}

void show_registration_failure() {
    report_catalogue_failure("BŁĄD nr.1"_cp852);
}

void show_unusable_line() {
    show_red_message("TEN WPIS NIE WSKAZUJE SŁOWNIKA W FOLDERZE MOJE!!!"_cp852);
}

bool dodaj_case4(char* path, bool remove, Deletion& deletion) {
    std::memset(path, 0, path_buffer_size);
    const auto chosen = choose_line(remove);
    if (!chosen) return false;
    tidy_catalogue(CatalogueTidy::after_choice);
    const CatalogueLine line = chosen->line();
    if (!remove && !usable_dictionary_path(line.text)) {
        show_unusable_line();
        return false;
    }
    if (remove) {
        deletion = delete_dictionary(chosen->catalogue, line);
        if (deletion.outcome == Deletion::Outcome::catalogue_failed) {
            report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t"_cp852);
            return false;
        }
    }
    copy_text(path, path_buffer_size, line.text);
    return true;
}

bool dodaj_case4(char* path, bool remove) {
    Deletion deletion;
    return dodaj_case4(path, remove, deletion);
}
