// "Opcje": key 4 of the main menu.
#include "screens/options_screen.hpp"

#include <climits>

#include "console/line_editor.hpp"
#include "console/menu_keys.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "platform/key_decoder.hpp"
#include "screens/settings_messages.hpp"
#include "storage/file_names.hpp"

namespace {

const char* yes_no(bool on) {
    return on ? "TAK" : "NIE";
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

}  // namespace

// Lines 1 to 7 of the screen: options 1 to 6 with their values in one column.
void OptionsScreen::print_first_options() const {
    platform::print_format("1 - Podaj poprawną odpowiedź przy złej:       %s\n"_cp852,
                           yes_no(!settings_.hide_correct_answer));
    platform::print_format("2 - Pokazuj wyrazy słownika:                  %s\n"_cp852,
                           settings_.in_file_order ? "PO KOLEI" : "LOSOWO");
    platform::print_format("3 - Pokazuj ilość dobrych i złych odpowiedzi: %s\n"_cp852,
                           yes_no(settings_.show_counts));
    platform::print_format("4 - Włącz automatyczne zapisywanie ustawień:  %s\n"_cp852,
                           yes_no(settings_.auto_save));
    platform::print("5 - Twórz kopie zapasowe słowników w folderze \n"_cp852);
    platform::print_format("    \"\\BAK\" przy zmianie jego zawartości:      %s\n"_cp852,
                           yes_no(settings_.back_up_dictionaries));
    platform::print_format("6 - Akceptuj odmianę słów przy odpowiedziach: %s\n"_cp852,
                           yes_no(settings_.accept_inflection));
}

void OptionsScreen::print_options() const {
    print_first_options();
    platform::print_format("7 - Limit odpowiedzi w sesji:                 %s\n\n",
                           settings_.limit_on ? settings_.limit_text : "BRAK");
    platform::print_format("CTRL + S - Zapisz ustawienia%c\n", unsaved_ ? '*' : ' ');
}

// Key "7": switches the limit off, or on with the number of questions typed; ESC, 0 or an
// empty line while no limit was set leave it off. Switched off, it keeps its number and text.
void OptionsScreen::switch_limit() {
    settings_.limit_on = !settings_.limit_on;
    platform::clear_screen();
    if (!settings_.limit_on) return;
    print_first_options();
    platform::print("7 - Limit odpowiedzi w sesji:               >>");
    if (edit_line(settings_.limit_text, sizeof settings_.limit_text, {.digits_only = true}) ==
        LineEnd::cancelled) {
        settings_.answer_limit = 0;
    } else {
        read_limit(settings_.limit_text, settings_.answer_limit);  // an empty line keeps the number
    }
    if (settings_.answer_limit == 0) settings_.limit_on = false;
}

// Saves the settings. The mark goes when the file is written, and stays when it is not.
bool OptionsScreen::save(bool clear_mark) {
    const bool mark = unsaved_;
    if (clear_mark) unsaved_ = false;
    const bool saved = save_settings_or_report(settings_);
    if (!saved) unsaved_ = mark;
    return saved;
}

bool OptionsScreen::run() {
    // Keys "1" to "7" change an option and set the mark; CTRL+S saves.
    const MenuKey option_keys[] = {
        {platform::key::ctrl_s, [this] { save(true); }},
        {'1', [this] { settings_.hide_correct_answer = !settings_.hide_correct_answer; }},
        {'2', [this] { settings_.in_file_order = !settings_.in_file_order; }},
        {'3', [this] { settings_.show_counts = !settings_.show_counts; }},
        {'4', [this] { settings_.auto_save = !settings_.auto_save; }},
        {'5',
         [this] {
             platform::make_folder(
                 backup_folder);  // whether the copies are being switched on or off
             settings_.back_up_dictionaries = !settings_.back_up_dictionaries;
         }},
        {'6', [this] { settings_.accept_inflection = !settings_.accept_inflection; }},
        {'7', [this] { switch_limit(); }},
    };
    platform::clear_screen();
    for (;;) {
        set_window_title("  Menu \x10 Opcje        [ESC] - Wstecz");
        print_options();
        const MenuKey* chosen = read_menu_key(option_keys);
        if (!chosen) return save(settings_.auto_save);
        chosen->action();
        if (chosen->key != platform::key::ctrl_s) unsaved_ = true;
        platform::clear_screen();
    }
}
