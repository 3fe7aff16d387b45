// "Słownik" ("Wpisy słownikowe"): key 1 of the main menu.
#include "screens/dictionary_menu.hpp"

#include "console/menu_keys.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/key_decoder.hpp"
#include "screens/add_words.hpp"
#include "screens/delete_dictionary.hpp"
#include "screens/entry_listing.hpp"
#include "screens/entry_search.hpp"

// Ties each menu key to an action and loops: title, menu text, one key, the chosen screen, a
// cleared screen, and the menu again. The screens run inside the loop and come back here whether
// they succeeded or failed, since their results are not looked at. The settings go only to the
// four add screens.
void dictionary_menu(const Settings& settings) {
    // The actions hold the settings by reference, which is sound because the table lives no longer
    // than this call.
    const MenuKey menu_keys[] = {
        {platform::key::tab, [] { list_entries(); }},
        {'1', [&] { add_words(WordsTarget::main, settings); }},
        {'2', [&] { add_words(WordsTarget::important_words, settings); }},
        {'3', [&] { add_words(WordsTarget::user_dictionary, settings); }},
        {'4', [&] { add_words(WordsTarget::new_user_dictionary, settings); }},
        {'8', [] { search_entries(EntryAction::modify); }},
        {'9', [] { search_entries(EntryAction::remove); }},
        {'0', [&] { delete_user_dictionary(); }},
    };
    set_window_title("  Menu \x10 Słownik        [ESC] - Wstecz"_cp852);
    platform::clear_screen();
    for (;;) {
        // Set again on every round, because screens such as adding and deleting put up their own
        // titles.
        set_window_title(
            "  Menu \x10 Słownik        [ESC] - Wstecz      "
            "[TAB] - Wyświetl listę wpisów"_cp852);
        platform::print(
            "1 - Dodaj do słownika głównego\n"
            "2 - Dodaj do słownika z wyrazami najważniejszymi\n"
            "3 - Dodaj do istnieją \bcego słownika\n"
            "4 - Stwórz nowy słownik\n"
            "\n"
            "8 - Edytuj wpis ze słownika\n"
            "9 - Usuń wpis ze słownika\n"
            "0 - Usuń słownik\n"
            "\n"_cp852);
        // A null pointer means the menu was left, so test it before calling the action.
        const MenuKey* chosen = read_menu_key(menu_keys);
        if (!chosen) return;
        chosen->action();
        platform::clear_screen();
    }
}
