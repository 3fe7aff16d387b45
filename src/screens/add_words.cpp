// "Dodaj do słownika głównego", "Dodaj do słownika z wyrazami najważniejszymi", "Dodaj do
// istniejącego słownika" and "Stwórz nowy słownik": keys 1 to 4 of the dictionary menu.
#include "screens/add_words.hpp"

#include <optional>
#include <string>
#include <string_view>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "screens/backup_reports.hpp"
#include "screens/catalogue_screens.hpp"
#include "screens/entry_input.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_writes.hpp"
#include "storage/file_names.hpp"
#include "storage/paths.hpp"
#include "storage/user_dictionaries.hpp"

namespace {

// A new dictionary's name: at most 250 characters and the NUL.
constexpr unsigned name_capacity = 251;

// Behind the title's head, by target.
const char* title(WordsTarget target) {
    switch (target) {
        case WordsTarget::main:
            return "  Słownik \x10 Dodaj do słownika głównego"_cp852;
        case WordsTarget::important_words:
            return "  Słownik \x10 Dodaj do słownika z wyrazami najważniejszymi"_cp852;
        case WordsTarget::new_user_dictionary:
            return "  Słownik \x10 Stwórz nowy słownik"_cp852;
        case WordsTarget::user_dictionary:
            break;
    }
    return "  Słownik \x10 Dodaj do istniejącego słownika"_cp852;
}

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

// Reads a new dictionary's name: its path. Nothing, with nothing created, on ESC, on an empty
// name, and after the message for a name that cannot be used.
std::optional<std::string> read_new_dictionary_path() {
    platform::print("Podaj nazwę słownika: "_cp852);
    char name[name_capacity] = {};
    if (edit_line(name, name_capacity, {.keep_first = true}) == LineEnd::cancelled) {
        return std::nullopt;
    }
    if (name[0] == '\0') return std::nullopt;
    const NameRefusal refusal = dictionary_name_refusal(name);
    if (refusal != NameRefusal::none) {
        show_red_message(std::string(name_refusal_message(refusal)).c_str());
        return std::nullopt;
    }
    return user_dictionary_path(name);
}

// The dictionary the entries go to.
std::optional<std::string> target_path(WordsTarget target) {
    switch (target) {
        case WordsTarget::main:
            return std::string(main_dictionary);
        case WordsTarget::important_words:
            return std::string(important_words_dictionary);
        case WordsTarget::new_user_dictionary:
            return read_new_dictionary_path();
        case WordsTarget::user_dictionary:
            break;
    }
    return choose_dictionary_to_add_to();
}

// The first content of a dictionary made with `entry`.
std::string first_content(const TypedEntry& entry) {
    return dictionary_bytes({{entry.polish, entry.english}});
}

// With backups on, the copy of a new dictionary as it is before its first entry: empty. True
// when the copy was made.
bool back_up_new(std::string_view path, bool back_up) {
    if (!back_up) return false;
    platform::FileError error = platform::FileError::none;
    const Backup outcome = back_up_new_dictionary(path, error);
    show_backup(command_form(path).c_str(), outcome);
    return outcome == Backup::copied;
}

// A new dictionary that could not be made leaves no copy of it behind in BAK.
void forget_new_backup(std::string_view path, bool backed_up) {
    if (!backed_up) return;
    platform::FileError error = platform::FileError::none;
    platform::remove_file(backup_path(path), error);
}

// Makes the new dictionary at `path` holding `entry`, and lists it. False when it was not made
// and the screen must end.
bool create_new_dictionary(std::string_view path, const TypedEntry& entry, bool back_up) {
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
bool store_entry(std::string_view path, const TypedEntry& entry, bool& unregistered, bool back_up) {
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

void add_words(WordsTarget target, const Settings& settings) {
    platform::clear_screen();
    set_window_title(title(target));
    const std::optional<std::string> path = target_path(target);
    if (!path) return;
    bool unregistered = target == WordsTarget::new_user_dictionary;  // not in the catalogue yet
    while (const std::optional<TypedEntry> entry = type_entry()) {
        if (!store_entry(*path, *entry, unregistered, settings.back_up_dictionaries)) return;
    }
}
