// The entry listing ("Wpis: | Angielski | Status"): key TAB of the dictionary menu.
#include "screens/entry_listing.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/center.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "screens/dictionary_choice_screen.hpp"
#include "storage/dictionary_file.hpp"

namespace {

// The English column: a word of up to 31 characters is padded to 32 columns; a longer one
// shows its first 28 characters and "(...)", 33 columns.
constexpr std::size_t english_column = english_word_limit + 1;
constexpr std::size_t shown_of_long_word = 28;

// The status column: the fault's words behind " | ", or " | Ok". The long-word status leaves
// out the blank before its bar, which the wider English column took. (A walk gives no Polish
// text over 254 characters, so its status only completes the order.)
constexpr std::string_view ok_status = " | Ok";
std::string status_text(EntryStatus status) {
    if (status == EntryStatus::ok) return std::string(ok_status);
    const bool too_long =
        status == EntryStatus::english_too_long || status == EntryStatus::polish_too_long;
    return (too_long ? "| " : " | ") + std::string(entry_fault_words(status));
}

// The longest row: a number of up to 20 digits, " | ", the long word's 33 columns, the
// longest status and the line end.
constexpr std::size_t longest_row = 20 + 3 + 33 + 48 + 1;

// Writes the row of entry `number` at `to`, which has room for the longest row, and returns
// its end: "%4u | ", the English column, the status and "\n".
char* put_row(char* to, std::uint64_t number, const ParsedRecord& entry) {
    static const std::string statuses[] = {
        status_text(EntryStatus::ok),
        status_text(EntryStatus::english_too_long),
        status_text(EntryStatus::english_not_capital),
        status_text(EntryStatus::polish_too_long),
        status_text(EntryStatus::polish_not_capital),
    };
    // "%4u": a blank in front of a number for each of its four places it leaves empty.
    for (std::uint64_t place = 1000; place > number; place /= 10) *to++ = ' ';
    to = std::to_chars(to, to + 20, number).ptr;
    to = std::copy_n(" | ", 3, to);
    const std::string_view english = entry.english;
    if (english.size() <= english_word_limit) {
        // The column filled with blanks, then the word over its start.
        to = std::fill_n(to, english_column, ' ');
        std::copy(english.begin(), english.end(), to - english_column);
    } else {
        to = std::copy_n(english.begin(), shown_of_long_word, to);
        to = std::copy_n("(...)", 5, to);
    }
    const EntryStatus status = entry_status(entry.polish, english);
    if (status == EntryStatus::ok) {
        to = std::copy_n(ok_status.begin(), ok_status.size(), to);
    } else {
        const std::string& words = statuses[static_cast<std::size_t>(status)];
        to = std::copy(words.begin(), words.end(), to);
    }
    *to++ = '\n';
    return to;
}

// Prints a row for each entry of the walk, numbered from 1, a batch of rows at a time. A
// damaged entry ends the rows as the end of the file does.
void print_rows(EntryWalk& walk) {
    constexpr std::size_t batch_size = 256 * 1024;
    std::vector<char> batch(batch_size + longest_row);
    char* const first = batch.data();
    char* end = first;
    std::uint64_t number = 0;
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        end = put_row(end, ++number, entry);
        if (end - first >= static_cast<std::ptrdiff_t>(batch_size)) {
            platform::print(std::string_view(first, static_cast<std::size_t>(end - first)));
            end = first;
        }
    }
    platform::print(std::string_view(first, static_cast<std::size_t>(end - first)));
}

void show_missing_file() {
    platform::clear_screen();
    platform::print("\n\n\n\n\n\n");
    center("BŁĄD\n"_cp852);
    center("Plik prawdopodobnie nie istnieje...\n");
    platform::wait_for_key();
}

}  // namespace

void list_entries() {
    set_window_title("  Menu \x10 Słownik        [ESC] - Wstecz      [~] - Pomoc"_cp852);
    platform::clear_screen();
    const std::optional<std::string> path = choose_dictionary();
    if (!path) return;

    std::optional<platform::File> file = platform::File::open(*path, platform::File::Mode::read);
    if (!file) {
        show_missing_file();
        return;
    }
    platform::clear_screen();
    platform::print(
        "Wpis:|            Angielski             |                Status\n"
        "=====|==================================|======================================\n");

    {
        EntryWalk walk(*file);
        print_rows(walk);
    }
    file.reset();  // not held while the user reads: another copy may replace it meanwhile
    platform::wait_for_key();
}
