#include "maintenance/lista.hpp"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "console/center.hpp"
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

// The status column: the fault's words behind " | ", or " | Ok". The long-word status leaves
// out the blank before its bar, which the wider English column took. (A walk gives no Polish
// text over 254 characters, so its status only completes the order.)
std::string status_text(EntryStatus status) {
    if (status == EntryStatus::ok) return " | Ok";
    const bool too_long =
        status == EntryStatus::english_too_long || status == EntryStatus::polish_too_long;
    return (too_long ? "| " : " | ") + std::string(entry_fault_words(status));
}

// Appends the row of entry `number`: "%4u | ", the English column, the status and "\n".
void append_row(std::string& rows, std::uint64_t number, const ParsedRecord& entry) {
    static const std::string statuses[] = {
        status_text(EntryStatus::ok),
        status_text(EntryStatus::english_too_long),
        status_text(EntryStatus::english_not_capital),
        status_text(EntryStatus::polish_too_long),
        status_text(EntryStatus::polish_not_capital),
    };
    char digits[20];
    const std::size_t length =
        static_cast<std::size_t>(std::to_chars(digits, std::end(digits), number).ptr - digits);
    if (length < 4) rows.append(4 - length, ' ');
    rows.append(digits, length);
    rows += " | ";
    if (entry.english.size() <= english_word_limit) {
        rows += entry.english;
        rows.append(english_column - entry.english.size(), ' ');
    } else {
        rows += entry.english.substr(0, shown_of_long_word);
        rows += "(...)";
    }
    rows += statuses[static_cast<std::size_t>(entry_status(entry.polish, entry.english))];
    rows += '\n';
}

// Prints a row for each entry of the walk, numbered from 1, a batch of rows at a time. A
// damaged entry ends the rows as the end of the file does.
void print_rows(EntryWalk& walk) {
    constexpr std::size_t batch_size = 64 * 1024;
    std::string rows;
    rows.reserve(batch_size + 256);
    std::uint64_t number = 0;
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        append_row(rows, ++number, entry);
        if (rows.size() >= batch_size) {
            platform::print(rows);
            rows.clear();
        }
    }
    platform::print(rows);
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
    platform::clear_screen();
    platform::print(
        "Wpis:|            Angielski             |                Status\n"
        "=====|==================================|======================================\n");

    EntryWalk walk(*file);
    print_rows(walk);
    platform::wait_for_key();
}
