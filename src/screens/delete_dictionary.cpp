// "Usuń słownik": key 0 of the dictionary menu.
#include "screens/delete_dictionary.hpp"

#include <optional>
#include <string>

#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "screens/catalogue_screens.hpp"
#include "storage/paths.hpp"
#include "storage/user_dictionaries.hpp"

// Asks for a numbered catalogue line, passes it with the catalogue text it was read from to
// delete_dictionary, and turns the outcome into a message. The line is seen in the text held by
// the choice, so the choice must outlive it. ESC or a wrong number returns before anything is
// deleted.
void delete_user_dictionary() {
    platform::clear_screen();
    set_window_title("  Słownik \x10 Usuń słownik"_cp852);
    const std::optional<ChosenLine> chosen = choose_listed_line(LinePurpose::remove);
    if (!chosen) return;
    const CatalogueLine line = chosen->line();
    const Deletion deletion = delete_dictionary(chosen->catalogue, line);
    // This message waits for a key itself, so returning here avoids the label and a second wait.
    if (deletion.outcome == Deletion::Outcome::catalogue_failed) {
        show_catalogue_not_written();
        return;
    }
    // Reported as the command interpreter's del would name the file (at most 255 characters).
    const std::string_view path = line.text.substr(0, 255);
    // Without a 0x00 byte find gives npos and the whole path is kept; otherwise it ends before
    // that byte.
    const std::string shown = command_form(path.substr(0, path.find('\0')));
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
