#include "maintenance/dodaj_slowo.hpp"

#include <cstring>
#include <iterator>
#include <string>

#include "console/buffers.hpp"
#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "maintenance/entry_input.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "settings/settings.hpp"
#include "storage/catalogue.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/kopie_bak.hpp"

namespace {

// A dictionary's path: at most 255 characters and the NUL.
constexpr std::size_t path_buffer_size = 256;
// A new dictionary's name: at most 250 characters and the NUL.
constexpr unsigned name_capacity = 251;
// The longest path a catalogue line may hold.
constexpr std::size_t path_limit = 254;

constexpr const char* user_folder = "Moje/";
constexpr const char* dictionary_extension = ".dat";
constexpr const char* backup_extension = ".BAK";

enum Type : unsigned { main_words, important_words, new_dictionary, user_words, delete_dictionary };

const char* const titles[] = {
    "Trelvik v 2.1  Słownik \x10 Dodaj do słownika głównego"_cp852,
    "Trelvik v 2.1  Słownik \x10 Dodaj do słownika z wyrazami najważniejszymi"_cp852,
    "Trelvik v 2.1  Słownik \x10 Stwórz nowy słownik"_cp852,
    "Trelvik v 2.1  Słownik \x10 Dodaj do istniejącego słownika"_cp852,
    "Trelvik v 2.1  Słownik \x10 Usuń słownik"_cp852,
};

// A failure while an entry is stored: the message centred below the prompts, and a key.
void report_write_failure(const char* message) {
    platform::print("\n\n");
    center(message);
    platform::wait_for_key();
}

// Reads a new dictionary's name and puts its path into `path`. False, with nothing created,
// on ESC, on an empty name, and after the message for a name that cannot be used.
bool read_new_dictionary_path(char* path) {
    platform::print("Podaj nazwę słownika: "_cp852);
    char name[name_capacity] = {};
    if (Duza_litera(name, name_capacity, true, 0, false, false, false) == 0) return false;
    if (name[0] == '\0') return false;
    if (const char* refusal = refused_dictionary_name(name)) {
        show_red_message(refusal);
        return false;
    }
    const std::string full = std::string(user_folder) + name + dictionary_extension;
    copy_text(path, path_buffer_size, full);
    return true;
}

// Deletes the user dictionary chosen from the catalogue, whose line goes with it. Whatever
// went wrong is reported behind "Błędy:"; nothing follows the label after a deletion.
void delete_chosen_dictionary(char* path) {
    if (!dodaj_case4(path, true)) return;
    rplc(path, '/', '\\');
    platform::print("\nBłędy:  "_cp852);
    platform::delete_file(path);
    platform::wait_for_key();
}

// Stores the entry in `cr1` and `cr2` at the end of the dictionary at `path`, registering a
// new dictionary first. False when the entry was not stored and the screen must end.
bool store_entry(const char* path, bool& unregistered) {
    if (unregistered) {
        unregistered = false;
        if (FileList(path)) return false;  // already listed: the dictionary is not ours
    }
    auto file = platform::File::open(path, platform::File::Mode::append);
    if (!file) {
        report_write_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t"_cp852);
        platform::make_folder("Moje");
        return false;
    }
    if (Kopie) {
        // The entry is not on disk yet, so the copy holds the dictionary as it was before it.
        char command_form[path_buffer_size];
        copy_text(command_form, sizeof command_form, path);
        rplc(command_form, '/', '\\');
        KopieBAK(command_form, false);
    }
    if (!append_entry(*file, cr1, cr2)) {
        report_write_failure("ZAPISANIE WPISU NIE BYŁO MOŻLIWE!!!"_cp852);
        return false;
    }
    return true;
}

}  // namespace

const char* refused_dictionary_name(const char* name) {
    const std::string_view text(name);
    if (text.find_first_of("/\\") != std::string_view::npos) {
        return "NAZWA SŁOWNIKA NIE MOŻE ZAWIERAĆ ZNAKÓW \"/\" ANI \"\\\"!!!"_cp852;
    }
    if (text == "." || text == "..") return "NAZWA SŁOWNIKA NIE MOŻE BYĆ \".\" ANI \"..\"!!!"_cp852;
    const std::size_t path_length =
        std::strlen(user_folder) + text.size() + std::strlen(dictionary_extension);
    const auto check =
        platform::check_file_name(std::string(text) + dictionary_extension + backup_extension);
    if (check == platform::FileNameCheck::not_allowed) {
        return "TAKA NAZWA SŁOWNIKA NIE JEST DOZWOLONA!!!"_cp852;
    }
    if (path_length > path_limit || check == platform::FileNameCheck::too_long) {
        return "NAZWA SŁOWNIKA JEST ZA DŁUGA!!!"_cp852;
    }
    return nullptr;
}

void Dodaj_slowo(unsigned type) {
    if (type >= std::size(titles)) return;
    char path[path_buffer_size] = {};
    bool unregistered = false;  // a new dictionary, not in the catalogue yet
    platform::clear_screen();
    platform::set_title(titles[type]);

    switch (type) {
        case main_words:
            copy_text(path, sizeof path, main_dictionary);
            break;
        case important_words:
            copy_text(path, sizeof path, important_words_dictionary);
            break;
        case new_dictionary:
            if (!read_new_dictionary_path(path)) return;
            unregistered = true;
            break;
        case user_words:
            if (!dodaj_case4(path, false)) return;
            break;
        case delete_dictionary:
            delete_chosen_dictionary(path);
            return;
    }

    while (type_entry()) {
        if (!store_entry(path, unregistered)) return;
        std::memset(cr1, 0, sizeof cr1);
        std::memset(cr2, 0, sizeof cr2);
        std::memset(inne, 0, sizeof inne);
    }
}
