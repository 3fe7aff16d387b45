#include "maintenance/lista.hpp"

#include <optional>
#include <string>

#include "console/center.hpp"
#include "console/polish_letters.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/podaj.hpp"

namespace {

// The English column: a word of up to 31 characters is padded to 32 columns; a longer one
// shows its first 28 characters and "(...)", 33 columns.
constexpr std::size_t english_column = english_word_limit + 1;
constexpr std::size_t shown_of_long_word = 28;

void print_row(unsigned number, const std::string& english) {
    if (english.size() <= english_word_limit) {
        platform::print_format("%4u | %s", number, english.c_str());
        platform::print(std::string(english_column - english.size(), ' '));
    } else {
        platform::print_format("%4u | ", number);
        platform::print(std::string_view(english).substr(0, shown_of_long_word));
        platform::print("(...)");
    }
}

// The first status that holds, in this order. The long-word status leaves out the blank before
// its bar, which the wider English column took. (read_entry gives no Polish text over 254
// characters, so its status only completes the order.)
const char* status_of(Wpis& entry) {
    const bool english_short = entry.english.size() <= english_word_limit;
    const bool english_capital = !big_space(entry.english.data());
    const bool polish_short = entry.polish.size() <= polish_text_limit;
    const bool polish_capital = !big_space(entry.polish.data());
    if (english_short && english_capital && polish_short && polish_capital) return " | Ok\n";
    if (!english_short) return "| Wpis jest większy niż 32 znaki\n"_cp852;
    if (!english_capital) return " | Wpis nie zaczyna się dużą literą\n"_cp852;
    if (!polish_short) return "| Polski wpis jest za długi\n"_cp852;
    return " | Polski wpis zaczyna się małą literą\n"_cp852;
}

void show_missing_file() {
    platform::clear_screen();
    platform::print("\n\n\n\n\n\n");
    center("BŁĄD\n"_cp852);
    center("Plik prawdopodobnie nie istnieje...\n");
    platform::wait_for_key();
}

}  // namespace

void lista() {
    platform::set_title(
        "Trelvik v 2.1  Menu \x10 Słownik        [ESC] - Wstecz      [~] - Pomoc"_cp852);
    char path[choice_buffer_size] = {};
    platform::clear_screen();
    if (!podaj(path, true)) return;

    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file) {
        show_missing_file();
        return;
    }
    file->seek(first_entry_offset);
    platform::clear_screen();
    platform::print(
        "Wpis:|            Angielski             |                Status\n"
        "=====|==================================|======================================\n");

    // A damaged entry ends the listing as the end of the file does.
    unsigned number = 0;
    Wpis entry;
    while (read_entry(*file, entry) == EntryRead::entry) {
        print_row(++number, entry.english);
        platform::print(status_of(entry));
    }
    platform::wait_for_key();
}
