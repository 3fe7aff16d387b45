#include "maintenance/lista.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "console/center.hpp"
#include "console/window_title.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/entry_walk.hpp"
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

// The rows of a listing, "%4u | " and the English column and the status, made without printf
// and without an allocation straight where the console renders them: the listing makes one
// for every entry of the dictionary. Each part is copied in a fixed size, which is quicker
// than its own, and the next part written over what runs past it.
class Rows {
  public:
    Rows() {
        for (const EntryStatus status :
             {EntryStatus::ok, EntryStatus::english_too_long, EntryStatus::english_not_capital,
              EntryStatus::polish_too_long, EntryStatus::polish_not_capital}) {
            const std::string text = status_text(status);
            Status& kept = statuses_[static_cast<std::size_t>(status)];
            text.copy(kept.text, sizeof kept.text);
            kept.size = text.size();
        }
    }

    // Prints a row for each entry of the walk, numbered from 1. A damaged entry ends the rows
    // as the end of the file does.
    void print_all(EntryWalk& walk) {
        platform::RowPrinter printer;
        // The place of the row and the number are kept here, not in members: the bytes stored
        // into the row could change any member, as far as the compiler can tell, and members
        // would be read again for every row.
        Number number{'1', number_size - 1};
        char* row = printer.row();
        walk.each([&](const EntryView& entry) { row = printer.end_row(add(row, entry, number)); });
        printer.finish();
    }

  private:
    // Ten digits at most.
    static constexpr std::size_t number_size = 12;

    // The row number: its last digit, and where its first one is in `digits_`.
    struct Number {
        char last_digit;
        std::size_t first_digit;
    };

    // Puts the row of `entry` at `to`, numbered `number`, and returns its end. The texts of
    // `entry` may be read 64 bytes from their start, as those of a walk may.
    char* add(char* to, const EntryView& entry, Number& number) {
        // The number and the bar behind it.
        const std::size_t shown = std::min(number.first_digit, number_size - 4);
        std::memcpy(to, digits_ + shown, 16);
        to += number_size + 3 - shown;
        to[-4] = number.last_digit;
        if (entry.english.size() <= english_word_limit) {
            // The word, and the column's blanks over whatever came behind it.
            std::memcpy(to, entry.english.data(), english_column);
            std::memcpy(to + entry.english.size(), blanks, english_column);
            to += english_column;
        } else {
            std::memcpy(to, entry.english.data(), shown_of_long_word);
            std::memcpy(to + shown_of_long_word, "(...)", 5);
            to += shown_of_long_word + 5;
        }
        // Most entries are sound: both texts begin with "A" to "Z" and neither is too long.
        // That takes one test without a branch for each part; the first byte of an empty
        // text is its 0x00, which a walk lets be read.
        const auto holds = [](bool fact) { return static_cast<unsigned>(fact); };
        const bool sound =
            (holds(static_cast<unsigned char>(entry.english.data()[0] - 'A') <= 'Z' - 'A') &
             holds(static_cast<unsigned char>(entry.polish.data()[0] - 'A') <= 'Z' - 'A') &
             holds(entry.english.size() <= english_word_limit) &
             holds(entry.polish.size() <= polish_text_limit)) != 0;
        const EntryStatus status =
            sound ? EntryStatus::ok : entry_status(entry.polish, entry.english);
        const Status& shown_status = statuses_[static_cast<std::size_t>(status)];
        // " | Ok", as most are, takes one small copy.
        std::memcpy(to, shown_status.text, 8);
        if (status != EntryStatus::ok) std::memcpy(to, shown_status.text, sizeof shown_status.text);
        count_up(number);
        return to + shown_status.size;
    }

    // The row number, counted up in its digits, which costs less than writing it out anew.
    // The last digit is kept apart: the copy of the digits that follows soon would wait for
    // a store into them, which is left to one row in ten.
    void count_up(Number& number) {
        if (number.last_digit != '9') {
            ++number.last_digit;
            return;
        }
        number.last_digit = '0';
        std::size_t at = number_size - 1;
        while (digits_[--at] == '9') digits_[at] = '0';
        if (digits_[at] == ' ') {
            digits_[at] = '1';
            number.first_digit = at;
        } else {
            ++digits_[at];
        }
    }

    struct Status {
        char text[48];
        std::size_t size;
    };

    static constexpr char blanks[] = "                                ";  // a whole column
    static_assert(sizeof blanks - 1 == english_column);
    // The longest row, with what its fixed-size copies write past the parts.
    static_assert(number_size + 3 + 16 + english_column + sizeof(Status::text) <=
                  platform::RowPrinter::row_room);

    Status statuses_[5] = {};
    // The number, right-aligned in blanks, and the bar: "%4u" takes its last four characters
    // or all its digits, whichever are more. Its last digit is kept apart; room behind it for
    // the copy of 16.
    char digits_[number_size + 3 + 16] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                          ' ', ' ', ' ', ' ', ' ', '|', ' '};
};

void show_missing_file() {
    platform::clear_screen();
    platform::print("\n\n\n\n\n\n");
    center("BŁĄD\n"_cp852);
    center("Plik prawdopodobnie nie istnieje...\n");
    platform::wait_for_key();
}

}  // namespace

void lista() {
    set_window_title("  Menu \x10 Słownik        [ESC] - Wstecz      [~] - Pomoc"_cp852);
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
    Rows().print_all(walk);
    platform::wait_for_key();
}
