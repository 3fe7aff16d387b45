// The main menu ("Wpisy słownikowe", "Podaj po angielsku", "Podaj po polsku", "Opcje"), the
// first screen of the program.
#include "shell/program.hpp"

#include <cstdlib>
#include <ctime>
#include <iterator>

#include "console/menu_keys.hpp"
#include "console/window_title.hpp"
#include "learning/log_files.hpp"
#include "learning/quiz_log.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "screens/dictionary_menu.hpp"
#include "screens/options_screen.hpp"
#include "screens/quiz.hpp"
#include "screens/settings_messages.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/file_names.hpp"
#include "storage/user_dictionaries.hpp"

namespace {

constexpr const char* main_title = "       [ESC] - Koniec";  // behind the title's head

// Runs when no settings could be loaded. It saves the ones in memory, makes both folders, and
// clears the screen last so that the menu starts on an empty one.
void first_run_set_up(const Settings& settings) {
    save_settings_or_report(settings);
    platform::make_folder(backup_folder);
    platform::make_folder(user_folder);
    platform::clear_screen();
}

}  // namespace

void main_menu(Settings& settings) {
    // One object serves every visit to the options during this call; it has to stand before the
    // table, whose fourth action refers to it.
    OptionsScreen options(settings);
    // The actions hold `settings` by reference, so a change made on one screen is what the next
    // one is given.
    const MenuKey menu_keys[] = {
        {'1', [&] { dictionary_menu(settings); }},
        {'2', [&] { run_quiz(settings, AnswerLanguage::english, learning::log_quiz_verdict); }},
        {'3', [&] { run_quiz(settings, AnswerLanguage::polish, learning::log_quiz_verdict); }},
        {'4', [&] { options.run(); }},
    };
    for (;;) {
        // Set again on each pass, so whatever title a screen left behind is replaced once it
        // returns.
        set_window_title(main_title);
        platform::print(
            "1 - Wpisy słownikowe\n2 - Podaj po angielsku\n3 - Podaj po polsku\n4 - Opcje\n"_cp852);
        const MenuKey* chosen = read_menu_key(menu_keys);
        if (!chosen) return;
        chosen->action();
        platform::clear_screen();
    }
}

int run_program() {
    set_window_title(main_title);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    Settings settings;
    if (!load_settings_or_report(settings)) first_run_set_up(settings);
    finish_interrupted_changes();
    platform::tidy_state_folder();
    learning::tidy_log_folder();
    // Deletes a catalogue of at most 11 bytes that holds nothing but line ends, before the menu
    // can list it.
    tidy_catalogue(CatalogueTidy::at_start_up);
    main_menu(settings);
    return 0;
}
