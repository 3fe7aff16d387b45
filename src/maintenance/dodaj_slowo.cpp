#include "maintenance/dodaj_slowo.hpp"

#include <iterator>
#include <optional>
#include <string>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/window_title.hpp"
#include "maintenance/entry_input.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "settings/settings_file.hpp"
#include "storage/catalogue.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_writes.hpp"
#include "storage/file_names.hpp"
#include "storage/kopie_bak.hpp"
#include "storage/paths.hpp"
#include "storage/user_dictionaries.hpp"

namespace {

// A new dictionary's name: at most 250 characters and the NUL.
constexpr unsigned name_capacity = 251;

// Behind the title's head, by task.
const char* const titles[] = {
    "  Słownik \x10 Dodaj do słownika głównego"_cp852,
    "  Słownik \x10 Dodaj do słownika z wyrazami najważniejszymi"_cp852,
    "  Słownik \x10 Stwórz nowy słownik"_cp852,
    "  Słownik \x10 Dodaj do istniejącego słownika"_cp852,
    "  Słownik \x10 Usuń słownik"_cp852,
};

// A failure while an entry is stored: the message centred below the prompts, and a key.
void report_write_failure(const char* message) {
    platform::print("\n\n");
    center(message);
    platform::wait_for_key();
}

// The dictionary file cannot be opened or made: the message, a key, and the folder Moje made
// in case it was what was missing.
void report_missing_dictionary() {
    report_write_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t"_cp852);
    platform::make_folder(user_folder);
}

// Reads a new dictionary's name and puts its path into `path`. False, with nothing created,
// on ESC, on an empty name, and after the message for a name that cannot be used.
bool read_new_dictionary_path(char* path) {
    platform::print("Podaj nazwę słownika: "_cp852);
    char name[name_capacity] = {};
    if (edit_line(name, name_capacity, {.keep_first = true}) == LineEnd::cancelled) return false;
    if (name[0] == '\0') return false;
    if (const char* refusal = refused_dictionary_name(name)) {
        show_red_message(refusal);
        return false;
    }
    copy_text(path, path_buffer_size, user_dictionary_path(name));
    return true;
}

// Deletes the user dictionary chosen from the catalogue, whose line goes with it. Whatever
// went wrong is reported behind "Błędy:"; nothing follows the label after a deletion.
void delete_chosen_dictionary(char* path) {
    Deletion deletion;
    if (!dodaj_case4(path, true, deletion)) return;
    // Reported as the command interpreter's del would name the file.
    const std::string shown = command_form(path);
    platform::print("\nBłędy:  "_cp852);
    switch (deletion.outcome) {
        case Deletion::Outcome::deleted:
        case Deletion::Outcome::catalogue_failed:
            break;
        case Deletion::Outcome::file_missing:
        case Deletion::Outcome::file_kept:
        case Deletion::Outcome::not_a_file:
            platform::report_failed_deletion(shown, deletion.error);
            break;
        case Deletion::Outcome::unusable_line:
            platform::print_format("%s%s\n",
                                   "Wpis usunięty z listy, żaden plik nie został usunięty: "_cp852,
                                   shown.c_str());
            break;
    }
    platform::wait_for_key();
}

// The first content of a dictionary made with `entry`.
std::string first_content(const TypedEntry& entry) {
    return dictionary_bytes({{entry.polish, entry.english}});
}

// With backups on, the copy of a new dictionary as it is before its first entry: empty. True
// when the copy was made.
bool back_up_new(const char* path, bool back_up) {
    if (!back_up) return false;
    platform::FileError error = platform::FileError::none;
    const Backup outcome = back_up_new_dictionary(path, error);
    show_backup(command_form(path).c_str(), outcome);
    return outcome == Backup::copied;
}

// A new dictionary that could not be made leaves no copy of it behind in BAK.
void forget_new_backup(const char* path, bool backed_up) {
    if (!backed_up) return;
    platform::FileError error = platform::FileError::none;
    platform::remove_file(backup_path(path), error);
}

// Makes the new dictionary at `path` holding `entry`, and lists it. False when it was not made
// and the screen must end.
bool create_new_dictionary(const char* path, const TypedEntry& entry, bool back_up) {
    switch (check_new_dictionary(path)) {
        case NewDictionary::taken:
            show_already_listed(path);
            return false;
        case NewDictionary::no_catalogue:
            show_registration_failure();
            return false;
        case NewDictionary::free:
            break;
    }
    const bool backed_up = back_up_new(path, back_up);
    switch (create_dictionary(path, first_content(entry))) {
        case Creation::created:
            return true;
        case Creation::taken:
            show_already_listed(path);
            return false;
        case Creation::file_failed:
            forget_new_backup(path, backed_up);
            report_missing_dictionary();
            return false;
        case Creation::catalogue_failed:
            forget_new_backup(path, backed_up);
            show_registration_failure();
            return false;
    }
    return false;
}

// Stores `entry` at the end of the dictionary at `path`, creating a new dictionary with it.
// False when the entry was not stored and the screen must end.
bool store_entry(const char* path, const TypedEntry& entry, bool& unregistered, bool back_up) {
    if (unregistered) {
        unregistered = false;
        return create_new_dictionary(path, entry, back_up);
    }
    if (!platform::name_taken(path)) {
        // A dictionary without a file yet is made whole at once: header and entry, or nothing.
        const bool backed_up = back_up_new(path, back_up);
        platform::FileError error = platform::FileError::none;
        if (platform::create_file(path, first_content(entry), error)) return true;
        if (error != platform::FileError::exists) {
            forget_new_backup(path, backed_up);
            report_missing_dictionary();
            return false;
        }
    }
    // With backups on, the copy of the dictionary as it is before the entry, shown before the
    // entry is written.
    const auto shown = [path](Backup backup) { show_backup(command_form(path).c_str(), backup); };
    const EntryAdd added = back_up ? add_entry(path, entry.polish, entry.english, shown)
                                   : add_entry(path, entry.polish, entry.english);
    switch (added) {
        case EntryAdd::added:
            return true;
        case EntryAdd::missing:
            report_missing_dictionary();
            return false;
        case EntryAdd::busy:
            report_write_failure("SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE"_cp852);
            return false;
        case EntryAdd::not_locked:
        case EntryAdd::failed:
            report_write_failure("ZAPISANIE WPISU NIE BYŁO MOŻLIWE!!!"_cp852);
            return false;
    }
    return false;
}

}  // namespace

const char* refused_dictionary_name(const char* name) {
    switch (dictionary_name_refusal(name)) {
        case NameRefusal::separator:
            return "NAZWA SŁOWNIKA NIE MOŻE ZAWIERAĆ ZNAKÓW \"/\" ANI \"\\\"!!!"_cp852;
        case NameRefusal::dots:
            return "NAZWA SŁOWNIKA NIE MOŻE BYĆ \".\" ANI \"..\"!!!"_cp852;
        case NameRefusal::too_long:
            return "NAZWA SŁOWNIKA JEST ZA DŁUGA!!!"_cp852;
        case NameRefusal::not_allowed:
            return "TAKA NAZWA SŁOWNIKA NIE JEST DOZWOLONA!!!"_cp852;
        case NameRefusal::none:
            break;
    }
    return nullptr;
}

void Dodaj_slowo(DictionaryTask task, const Settings& settings) {
    char path[path_buffer_size] = {};
    bool unregistered = false;  // a new dictionary, not in the catalogue yet
    platform::clear_screen();
    set_window_title(titles[static_cast<unsigned>(task)]);

    switch (task) {
        case DictionaryTask::add_to_main:
            copy_text(path, sizeof path, main_dictionary);
            break;
        case DictionaryTask::add_to_important_words:
            copy_text(path, sizeof path, important_words_dictionary);
            break;
        case DictionaryTask::create_user_dictionary:
            if (!read_new_dictionary_path(path)) return;
            unregistered = true;
            break;
        case DictionaryTask::add_to_user_dictionary:
            if (!dodaj_case4(path, false)) return;
            break;
        case DictionaryTask::delete_user_dictionary:
            delete_chosen_dictionary(path);
            return;
    }

    while (const std::optional<TypedEntry> entry = type_entry()) {
        if (!store_entry(path, *entry, unregistered, settings.back_up_dictionaries)) return;
    }
}
