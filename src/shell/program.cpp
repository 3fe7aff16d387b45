#include "shell/program.hpp"

#include <cstdlib>
#include <ctime>
#include <iterator>

#include "console/menu_keys.hpp"
#include "console/window_title.hpp"
#include "learning/log_files.hpp"
#include "maintenance/menu_slownik.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"
#include "platform/files.hpp"
#include "quiz/czytaj.hpp"
#include "settings/opcje.hpp"
#include "settings/settings.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/file_names.hpp"
#include "storage/user_dictionaries.hpp"

namespace {

constexpr const char* main_title = "       [ESC] - Koniec";  // behind the title's head

const MenuKey menu_keys[] = {
    {'1', [] { menu_slownik(); }},
    {'2', [] { Czytaj(false); }},
    {'3', [] { Czytaj(true); }},
    {'4', [] { Opcje(); }},
};

void first_run_set_up() {
    Zapisz_ustawienia(current_settings);
    platform::make_folder(backup_folder);
    platform::make_folder(user_folder);
    platform::clear_screen();
}

}  // namespace

void menu() {
    for (;;) {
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
    if (!Wczytaj_ustawienia(current_settings)) first_run_set_up();
    finish_interrupted_changes();
    platform::tidy_state_folder();
    learning::tidy_log_folder();
    tidy_catalogue(CatalogueTidy::at_start_up);
    menu();
    return 0;
}
