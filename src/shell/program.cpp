#include "shell/program.hpp"

#include <cstdlib>
#include <ctime>
#include <iterator>

#include "console/menu_keys.hpp"
#include "maintenance/menu_slownik.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "quiz/czytaj.hpp"
#include "settings/opcje.hpp"
#include "settings/settings.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/user_dictionaries.hpp"

namespace {

constexpr const char* main_title = "Trelvik v 2.1       [ESC] - Koniec";

const MenuKey menu_keys[] = {
    {'1', [] { menu_slownik(); }},
    {'2', [] { Czytaj(false); }},
    {'3', [] { Czytaj(true); }},
    {'4', [] { Opcje(); }},
};

void first_run_set_up() {
    Zapisz_ustawienia(Do_show_if, Losownie_po_kolei, DobreZle, Limit, sesja, slownie, AutoZapis,
                      Kopie, Odmiana);
    platform::make_folder("BAK");
    platform::make_folder("Moje");
    platform::clear_screen();
}

}  // namespace

void menu() {
    for (;;) {
        platform::set_title(main_title);
        platform::print(
            "1 - Wpisy słownikowe\n2 - Podaj po angielsku\n3 - Podaj po polsku\n4 - Opcje\n"_cp852);
        const MenuKey* chosen = read_menu_key(menu_keys);
        if (!chosen) return;
        chosen->action();
        platform::clear_screen();
    }
}

int run_program() {
    platform::set_title(main_title);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    if (!Wczytaj_ustawienia(Do_show_if, Losownie_po_kolei, DobreZle, Limit, sesja, slownie,
                            AutoZapis, Kopie, Odmiana)) {
        first_run_set_up();
    }
    finish_interrupted_changes();
    tidy_catalogue(11);
    menu();
    return 0;
}
