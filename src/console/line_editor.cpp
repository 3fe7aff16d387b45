/*
 * Turns raw key bytes into one edited line in the caller's buffer. Each pass of the loop in
 * edit_line reads one byte and tests it in a fixed order: keys that end the line or redraw the
 * screen, then the full-buffer beep, then the filters, two-byte keys and case conversion. Whether
 * a second byte is still due is kept by the platform layer, so a prefix that read_key_before_line
 * leaves pending is picked up by the next edit_line call.
 */
#include "console/line_editor.hpp"

#include <cstring>
#include <string_view>

#include "console/letters.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/keys.hpp"

namespace {

constexpr unsigned char backtick = '`';

const char* const help_text =
    "Jeśli lista wpisów nie mieści Ci siŕ na ekranie wykonaj nast. czynności:\n\n"
    "1. Kliknij prawym przyciskiem myszy na pasku tytułowym i \n"
    "   wybierz opcję WŁAŚCIWOŚCI\n"
    "2. Przejdź do zakładki UKŁAD\n"
    "3. Na panelu ROZMIAR BUFORU EKRANU w polu WYSOKOŚĆ wpisz 999\n"_cp852;

// The search prompts of SearchPrompt::deleting and ::modifying: {"(ANG)", "(POL)"}.
const char* const search_prompts[2][2] = {
    {"Podaj wpis do skasowania (ANG): ", "Podaj wpis do skasowania (POL): "},
    {"Podaj wpis do edycji (ANG): ", "Podaj wpis do edycji (POL): "},
};

}  // namespace

const char* search_prompt_text(SearchPrompt prompt, bool polish) {
    if (prompt == SearchPrompt::none) return "";
    // SearchPrompt::none is 0 and has no row, so deleting (1) reads row 0 and modifying (2) row 1;
    // the table must keep the order of the enum.
    return search_prompts[static_cast<int>(prompt) - 1][polish ? 1 : 0];
}

LineEnd edit_line(char* str, unsigned len, const LineOptions& options) {
    if (!str) return LineEnd::cancelled;
    // strlen runs over the old text, so the buffer must already be NUL-terminated when it is
    // passed in.
    std::memset(str, 0, std::strlen(str));
    unsigned count = 0;
    bool polish_prompt = false;
    // The prefix of a function or cursor key begun on this line.
    bool own_prefix = false;
    unsigned char prefix = 0;

    for (;;) {
        const unsigned char key = platform::read_key();
        if (key == platform::key::escape) return LineEnd::cancelled;
        if (key == backtick && options.help_key) {
            platform::clear_screen();
            platform::print(help_text);
            platform::read_key();
            continue;
        }
        if (key == platform::key::tab && options.search_prompt != SearchPrompt::none) {
            platform::clear_screen();
            platform::print(search_prompt_text(options.search_prompt, !polish_prompt));
            // The screen was just cleared, so the text typed so far is printed again behind the
            // new prompt; the buffer keeps it unchanged.
            platform::print(std::string_view(str, count));
            polish_prompt = !polish_prompt;
            continue;
        }
        if (key == platform::key::enter) {
            str[count] = '\0';
            return polish_prompt ? LineEnd::entered_polish : LineEnd::entered;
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
        if (options.digits_only && !is_digit(chr)) continue;
        const bool prefix_pending = platform::second_byte_expected();
        if (prefix_pending && platform::key::is_second_byte(key)) {
            platform::expect_second_byte(false);
            // A second byte whose prefix was read before this line is swallowed without a call,
            // because `prefix` holds nothing for it.
            if (own_prefix && options.extended_key) options.extended_key(prefix, key);
            own_prefix = false;
            continue;
        }
        // 224 is also "Ó", which therefore cannot be typed while no prefix is pending.
        if (!prefix_pending &&
            (key == platform::key::function_prefix || key == platform::key::cursor_prefix)) {
            platform::expect_second_byte(true);
            own_prefix = true;
            prefix = key;
            continue;
        }
        if (!is_typeable(chr)) continue;
        // Typing "aBC" stores "ABC" with the default options, "Abc" with lower_rest and "aBC" with
        // keep_first.
        if (count == 0 && !options.keep_first) {
            chr = capital_letter(chr);
        } else if (count > 0 && options.lower_rest) {
            chr = small_letter(chr);
        }
        str[count++] = chr;
        str[count] = '\0';  // terminated at every step, so ESC leaves a whole text behind
        platform::print(std::string_view(&chr, 1));
    }
}

unsigned char read_key_before_line() {
    const unsigned char key = platform::read_key();
    if (key == platform::key::function_prefix || key == platform::key::cursor_prefix) {
        platform::expect_second_byte(true);
    }
    return key;
}
