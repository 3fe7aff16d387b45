#include "settings/opcje.hpp"

#include <climits>

#include "console/line_editor.hpp"
#include "console/menu_keys.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/key_decoder.hpp"
#include "settings/settings.hpp"
#include "storage/file_names.hpp"

namespace {

const char* yes_no(bool on) {
    return on ? "TAK" : "NIE";
}

// Lines 1 to 7 of the screen: options 1 to 6 with their values in one column.
void print_first_options() {
    platform::print_format("1 - Podaj poprawną odpowiedź przy złej:       %s\n"_cp852,
                           yes_no(!Do_show_if));
    platform::print_format("2 - Pokazuj wyrazy słownika:                  %s\n"_cp852,
                           Losownie_po_kolei ? "PO KOLEI" : "LOSOWO");
    platform::print_format("3 - Pokazuj ilość dobrych i złych odpowiedzi: %s\n"_cp852,
                           yes_no(DobreZle));
    platform::print_format("4 - Włącz automatyczne zapisywanie ustawień:  %s\n"_cp852,
                           yes_no(AutoZapis));
    platform::print("5 - Twórz kopie zapasowe słowników w folderze \n"_cp852);
    platform::print_format("    \"\\BAK\" przy zmianie jego zawartości:      %s\n"_cp852,
                           yes_no(Kopie));
    platform::print_format("6 - Akceptuj odmianę słów przy odpowiedziach: %s\n"_cp852,
                           yes_no(Odmiana));
}

void print_options() {
    print_first_options();
    platform::print_format("7 - Limit odpowiedzi w sesji:                 %s\n\n",
                           Limit ? slownie : "BRAK");
    platform::print_format("CTRL + S - Zapisz ustawienia%c\n", gwiazdka ? '*' : ' ');
}

// Reads the typed digits as the number of questions; a number past the 32-bit range gives the
// largest one. False when the text holds no digit.
bool read_limit(const char* digits, unsigned& limit) {
    if (*digits < '0' || *digits > '9') return false;
    unsigned long long number = 0;
    for (; *digits >= '0' && *digits <= '9'; ++digits) {
        number = number * 10 + static_cast<unsigned>(*digits - '0');
        if (number > UINT_MAX) number = UINT_MAX;
    }
    limit = static_cast<unsigned>(number);
    return true;
}

// Key "7": switches the limit off, or on with the number of questions typed; ESC, 0 or an
// empty line while no limit was set leave it off. Switched off, it keeps its number and text.
void switch_limit() {
    Limit = !Limit;
    platform::clear_screen();
    if (!Limit) return;
    print_first_options();
    platform::print("7 - Limit odpowiedzi w sesji:               >>");
    if (edit_line(slownie, sizeof slownie, {.digits_only = true}) == LineEnd::cancelled) {
        sesja = 0;
    } else {
        read_limit(slownie, sesja);  // an empty line keeps the number there was
    }
    if (sesja == 0) Limit = false;
}

// Saves the settings. The star goes when the file is written, and stays when it is not.
bool save(bool clear_star) {
    const bool star = gwiazdka;
    if (clear_star) gwiazdka = false;
    const bool saved = Zapisz_ustawienia(current_settings);
    if (!saved) gwiazdka = star;
    return saved;
}

// Keys "1" to "7" change an option and set the star; CTRL+S saves.
const MenuKey option_keys[] = {
    {platform::key::ctrl_s, [] { save(true); }},
    {'1', [] { Do_show_if = !Do_show_if; }},
    {'2',
     [] {
         Losownie_po_kolei = !Losownie_po_kolei;
         dobreOdp = 0;
         ZleOdp = 0;
     }},
    {'3', [] { DobreZle = !DobreZle; }},
    {'4', [] { AutoZapis = !AutoZapis; }},
    {'5',
     [] {
         platform::make_folder(backup_folder);  // whether the copies are being switched on or off
         Kopie = !Kopie;
     }},
    {'6', [] { Odmiana = !Odmiana; }},
    {'7', switch_limit},
};

}  // namespace

bool Opcje() {
    platform::clear_screen();
    for (;;) {
        set_window_title("  Menu \x10 Opcje        [ESC] - Wstecz");
        print_options();
        const MenuKey* chosen = read_menu_key(option_keys);
        if (!chosen) return save(AutoZapis);
        chosen->action();
        if (chosen->key != platform::key::ctrl_s) gwiazdka = true;
        platform::clear_screen();
    }
}
