#include "maintenance/szukam.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "console/polish_letters.hpp"
#include "console/window_title.hpp"
#include "maintenance/edytuj.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/podaj.hpp"

namespace {

constexpr unsigned search_capacity = 1000;  // at most 999 characters
constexpr unsigned number_capacity = 10;    // at most 9 characters

// A match: where its entry lies, and its texts as the walk met them, by which it is found
// again should another copy of the program change the dictionary before it is handled. Its
// texts are read again from the open file when the matches are listed, so that a search
// keeps nothing per entry it passes but its matches.
struct Match {
    unsigned position;  // 1 for the first entry of the file
    std::uint64_t start;
    std::uint64_t end;
    std::string polish;
    std::string english;
};

// Every entry that matches the phrase, in file order. A damaged entry ends the walk.
std::vector<Match> scan(platform::File& file, std::string_view phrase, bool english) {
    std::vector<Match> matches;
    unsigned position = 0;
    EntryWalk walk(file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry) {
        ++position;
        const bool found = english ? same_text_ignoring_case(entry.english, phrase)
                                   : has_meaning(entry.polish, phrase);
        if (found) {
            matches.push_back({position, entry.start, entry.end, std::string(entry.polish),
                               std::string(entry.english)});
        }
    }
    return matches;
}

const char* count_phrase(std::size_t count) {
    return count <= 4 ? "wpisy zawierające"_cp852 : "wpisów zawierających"_cp852;
}

void list_matches(platform::File& file, const std::vector<Match>& matches, const char* phrase) {
    const std::size_t count = matches.size();
    platform::print_format("Znaleziono %zu %s frazę:  %s\n\n"_cp852, count, count_phrase(count),
                           phrase);
    if (count <= 9) {
        set_window_title(std::string("  Znaleziono ") + static_cast<char>('0' + count) + " " +
                         count_phrase(count) + " frazę: "_cp852 + phrase);
    }
    const std::string rule = "\n" + std::string(screen_width, '\xCD') + "\n";
    Wpis entry;
    for (std::size_t i = 0; i < count; ++i) {
        const Match& match = matches[i];
        file.seek(match.start);
        if (read_entry(file, entry) != EntryRead::entry) entry = {};
        platform::print_format("                                 Wpis nr.: %zu\n\n", i + 1);
        platform::print_format("Angielskie znaczenie: %s\n", entry.english.c_str());
        platform::print_format("Pozycja w słowniku: %u\n"_cp852, match.position);
        platform::print_format("Znaczenia:\n========== \n%s", meaning_list(entry.polish).c_str());
        platform::print(rule);
    }
}

// Shows the matches and reads the number of one; nothing when the user pressed ESC or the
// number names no match (after its error screen). The file is closed once they are shown:
// another copy may replace it while the user chooses (Windows replaces no file held open).
std::optional<std::size_t> choose_match(std::optional<platform::File>& file,
                                        const std::vector<Match>& matches, const char* phrase,
                                        bool usun) {
    list_matches(*file, matches, phrase);
    file.reset();
    platform::print(usun ? "Chcę usunąć wpis nr.: "_cp852 : "Chcę zmodyfikować wpis nr.: "_cp852);
    char typed[number_capacity] = {};
    if (edit_line(typed, number_capacity, {}) == LineEnd::cancelled) return std::nullopt;
    // The digits at the start, blanks before them skipped; no digits read as 0.
    const unsigned long number = std::strtoul(typed, nullptr, 10);
    if (number == 0 || number > matches.size()) {
        show_no_such_index();
        return std::nullopt;
    }
    return number - 1;
}

void handle(const WalkedEntry& chosen, char* path, bool usun) {
    if (edytuj(chosen, path, usun)) {
        platform::clear_screen();
        platform::set_colour(platform::Colour::green);
        platform::print("\n\n\n\n\n\n\n\n\n\n");
        center(usun ? "Wpis usunięty pomyślnie"_cp852 : "Wpis zmodyfikowany pomyślnie"_cp852);
        platform::wait_for_key();
    }
    platform::set_colour(platform::Colour::normal);
}

}  // namespace

void szukam(bool usun) {
    set_window_title(usun ? "  Słownik \x10 Usuń wpis ze słownika"_cp852
                          : "  Słownik \x10 Edytuj wpis ze słownika"_cp852);
    char path[choice_buffer_size] = {};
    if (!podaj(path, false)) return;
    set_window_title("       [TAB] - Zmaiana trybu szukania      [ESC] - Wstecz");

    const SearchPrompt prompt = usun ? SearchPrompt::deleting : SearchPrompt::modifying;
    char phrase[search_capacity] = {};
    for (;;) {
        platform::clear_screen();
        platform::print(search_prompt_text(prompt, false));
        const LineEnd end =
            edit_line(phrase, search_capacity, {.search_prompt = prompt, .lower_rest = true});
        if (end == LineEnd::cancelled) return;

        std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
        if (!file) {
            platform::print("\n\nPlik nie istnieje!!!");
            platform::wait_for_key();
            return;
        }
        // The stamp before the walk: a file that changes from here on is never cut by it.
        const platform::FileStamp walked = file->stamp();
        const std::vector<Match> matches = scan(*file, phrase, end == LineEnd::entered);
        // Nothing behind the header, nothing to miss: the prompt comes back at once.
        if (matches.empty()) {
            const bool holds_entries = fsize(*file) > first_entry_offset;
            file.reset();
            if (holds_entries) show_red_message("NIE ZNALEZIONO TAKIEGO WPISU!!!\n");
            continue;
        }
        platform::clear_screen();
        std::size_t chosen = 0;
        if (matches.size() > 1) {
            const std::optional<std::size_t> number = choose_match(file, matches, phrase, usun);
            if (!number) return;
            chosen = *number;
        }
        file.reset();
        const Match& match = matches[chosen];
        handle({{match.polish, match.english, match.start, match.end}, walked}, path, usun);
    }
}
