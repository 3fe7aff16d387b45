#include "console/line_editor.hpp"

#include <cstring>
#include <string_view>

#include "console/polish_letters.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/keys.hpp"

bool q = false;

namespace {

constexpr unsigned char backtick = '`';

const char* const help_text =
    "Jeśli lista wpisów nie mieści Ci siŕ na ekranie wykonaj nast. czynności:\n\n"
    "1. Kliknij prawym przyciskiem myszy na pasku tytułowym i \n"
    "   wybierz opcję WŁAŚCIWOŚCI\n"
    "2. Przejdź do zakładki UKŁAD\n"
    "3. Na panelu ROZMIAR BUFORU EKRANU w polu WYSOKOŚĆ wpisz 999\n"_cp852;

// The search prompts of prompt modes 1 and 2: {"(ANG)", "(POL)"}.
const char* const search_prompts[2][2] = {
    {"Podaj wpis do skasowania (ANG): ", "Podaj wpis do skasowania (POL): "},
    {"Podaj wpis do edycji (ANG): ", "Podaj wpis do edycji (POL): "},
};

}  // namespace

unsigned short Duza_litera(char* str, unsigned len, bool keep_first, unsigned short prompt_mode,
                           bool digits_only, bool help_key, bool lower_rest) {
    if (!str) return 0;
    std::memset(str, 0, std::strlen(str));
    unsigned count = 0;
    bool polish_prompt = false;
    const bool search_prompt = prompt_mode == 1 || prompt_mode == 2;

    for (;;) {
        const unsigned char key = platform::read_key();
        if (key == platform::key::escape) return 0;
        if (key == backtick && help_key) {
            platform::clear_screen();
            platform::print(help_text);
            platform::read_key();
            continue;
        }
        if (key == platform::key::tab && search_prompt) {
            platform::clear_screen();
            platform::print(search_prompts[prompt_mode - 1][polish_prompt ? 0 : 1]);
            platform::print(std::string_view(str, count));
            polish_prompt = !polish_prompt;
            continue;
        }
        if (key == platform::key::enter) {
            str[count] = '\0';
            return polish_prompt ? 6 : 5;
        }
        if (key == platform::key::backspace) {
            if (count > 0) {
                platform::print("\b \b");
                str[--count] = '\0';
            }
            continue;
        }
        // Full at len - 1 characters (len - 1 itself would wrap for a len of 0).
        if (count + 1 >= len) {
            platform::print("\a");
            continue;
        }
        char chr = static_cast<char>(key);
        if (digits_only && Konwersja(&chr, false, true, false)) continue;
        if (q && platform::key::is_second_byte(key)) {
            q = false;
            continue;
        }
        // 224 is also "Ó", which therefore cannot be typed while no prefix is pending.
        if (!q && (key == platform::key::function_prefix || key == platform::key::cursor_prefix)) {
            q = true;
            continue;
        }
        if (Konwersja(&chr, false, false, false)) continue;
        if (count == 0 && !keep_first) {
            Konwersja(&chr, true, false, false);
        } else if (count > 0 && lower_rest) {
            Konwersja(&chr, false, false, true);
        }
        str[count++] = chr;
        str[count] = '\0';  // terminated at every step, so ESC leaves a whole text behind
        platform::print(std::string_view(&chr, 1));
    }
}
