#include "maintenance/lista.hpp"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "console/center.hpp"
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

// The status column. The long-word status leaves out the blank before its bar, which the
// wider English column took. (A walk gives no Polish text over 254 characters, so its status
// only completes the order.)
std::string_view status_of(const EntryView& entry) {
    switch (entry_status(entry.polish, entry.english)) {
        case EntryStatus::ok:
            break;
        case EntryStatus::english_too_long:
            return "| Wpis jest większy niż 32 znaki\n"_cp852;
        case EntryStatus::english_not_capital:
            return " | Wpis nie zaczyna się dużą literą\n"_cp852;
        case EntryStatus::polish_too_long:
            return "| Polski wpis jest za długi\n"_cp852;
        case EntryStatus::polish_not_capital:
            return " | Polski wpis zaczyna się małą literą\n"_cp852;
    }
    return " | Ok\n";
}

// One row, "%4u | " and the English column and the status, put together at the end of a batch
// of rows without printf and without an allocation: the listing makes one for every entry of
// the dictionary.
class Rows {
  public:
    // Adds the next row: its number is one more than the last one's.
    void add(const EntryView& entry) {
        char* to = text_ + length_;
        const std::size_t shown = std::min(first_digit_, sizeof number_ - 4);
        std::memcpy(to, number_ + shown, sizeof number_ - shown);
        to += sizeof number_ - shown;
        std::memcpy(to, " | ", 3);
        to += 3;
        if (entry.english.size() <= english_word_limit) {
            // The column's blanks go in whole, and the word over them.
            std::memcpy(to + entry.english.size(), blanks, sizeof blanks - 1);
            std::memcpy(to, entry.english.data(), entry.english.size());
            to += english_column;
        } else {
            std::memcpy(to, entry.english.data(), shown_of_long_word);
            std::memcpy(to + shown_of_long_word, "(...)", 5);
            to += shown_of_long_word + 5;
        }
        const std::string_view status = status_of(entry);
        std::memcpy(to, status.data(), status.size());
        length_ = static_cast<std::size_t>(to + status.size() - text_);
        // Counted up for the next row here, well before it reads the digits back.
        count_up();
    }

    bool full() const { return length_ >= batch_size; }
    std::string_view text() const { return std::string_view(text_, length_); }
    void clear() { length_ = 0; }

  private:
    // The row number, counted up in its digits, which costs less than writing it out anew.
    void count_up() {
        std::size_t at = sizeof number_;
        while (number_[--at] == '9') number_[at] = '0';
        if (number_[at] == ' ') {
            number_[at] = '1';
            first_digit_ = at;
        } else {
            ++number_[at];
        }
    }

    // Rows printed at a time: a screenful reaches the terminal long before the listing ends.
    static constexpr std::size_t batch_size = 32 * 1024;
    // The longest row: ten digits, the separator, 33 columns and the longest status.
    static constexpr std::size_t longest_row = 128;
    static constexpr char blanks[] = "                                ";  // a whole column
    static_assert(sizeof blanks - 1 == english_column);

    char text_[batch_size + longest_row];
    std::size_t length_ = 0;
    // The number, right-aligned in blanks: "%4u" takes its last four characters or all its
    // digits, whichever are more.
    char number_[12] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '1'};
    std::size_t first_digit_ = sizeof number_ - 1;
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

    // A damaged entry ends the listing as the end of the file does. The rows go to the
    // console in batches: most of a long listing scrolls by, which the console renders
    // without keeping it.
    auto rows = std::make_unique<Rows>();
    EntryWalk walk(*file);
    EntryView entry;
    while (walk.next(entry) == EntryRead::entry) {
        rows->add(entry);
        if (rows->full()) {
            platform::print(rows->text());
            rows->clear();
        }
    }
    platform::print(rows->text());
    platform::wait_for_key();
}
