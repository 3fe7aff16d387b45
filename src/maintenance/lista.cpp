#include "maintenance/lista.hpp"

#include <charconv>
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

// One row, "%4u | " and the English column and the status, put together without printf and
// without an allocation: the listing prints one for every entry of the dictionary.
class Row {
  public:
    std::string_view format(unsigned number, const EntryView& entry) {
        length_ = 0;
        char digits[16];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
        const auto count = static_cast<std::size_t>(end - digits);
        if (count < 4) add(std::string_view("    ").substr(count));
        add(std::string_view(digits, count));
        add(" | ");
        if (entry.english.size() <= english_word_limit) {
            add(entry.english);
            add(std::string_view(blanks).substr(0, english_column - entry.english.size()));
        } else {
            add(entry.english.substr(0, shown_of_long_word));
            add("(...)");
        }
        add(status_of(entry));
        return std::string_view(text_, length_);
    }

  private:
    static constexpr char blanks[] = "                                ";  // a whole column
    static_assert(sizeof blanks > english_column);

    void add(std::string_view part) {
        part.copy(text_ + length_, part.size());
        length_ += part.size();
    }

    // The longest row: ten digits, the separator, 33 columns and the longest status.
    char text_[128];
    std::size_t length_ = 0;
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

    // A damaged entry ends the listing as the end of the file does.
    unsigned number = 0;
    Row row;
    EntryWalk walk(*file);
    EntryView entry;
    while (walk.next(entry) == EntryRead::entry) platform::print(row.format(++number, entry));
    platform::wait_for_key();
}
