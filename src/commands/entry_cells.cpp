/*
 * Turns rows of UTF-8 cells into entries in code page 852 and back. Each cell passes through
 * typed_text, which converts it, applies the add screen's typing rules and may refuse it;
 * entry_from_cells then joins the meanings and checks the lengths of the result. The first refusal
 * ends the work on a row, so a message names one problem at a time.
 */
#include "commands/entry_cells.hpp"

#include <cstdio>

#include "console/meanings.hpp"
#include "console/plural.hpp"
#include "console/typed_text.hpp"
#include "platform/cp852.hpp"
#include "storage/dictionary_file.hpp"

namespace commands {
namespace {

std::string code_point_name(char32_t c) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// How a character is named in a message: itself in quotes when it is printable, else its
// code point.
std::string shown_character(char32_t c) {
    // Control characters, U+0080 to U+009F among them, would be invisible or act on the terminal,
    // so they appear as the code alone: U+0007, but „й” (U+0439).
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return code_point_name(c);
    std::string shown = "„";
    platform::append_utf8(shown, c);
    return shown + "” (" + code_point_name(c) + ")";
}

std::string characters(std::size_t count) {
    return polish_count(count, "znak", "znaki", "znaków");
}

}  // namespace

std::variant<std::string, Refusal> typed_text(std::string_view utf8) {
    std::string text;
    // One code point is kept for each byte of `text`, so an index into one is an index into the
    // other.
    std::vector<char32_t> decoded;
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::size_t start = at;
        const char32_t c = platform::next_utf8(utf8, at);
        // A malformed sequence decodes to U+FFFD over one byte; a real U+FFFD takes three.
        if (c == platform::invalid_character && at - start == 1) {
            return Refusal{"niepoprawny zapis UTF-8"};
        }
        const int byte = platform::cp852_from_unicode(c);
        if (byte < 0) return Refusal{"znak spoza strony kodowej 852: " + shown_character(c)};
        text += static_cast<char>(byte);
        decoded.push_back(c);
    }
    // Changes `text` in place to its stored form and gives the index of a character it does not
    // take, or npos. The message looks that index up in `decoded` to show the character as it was
    // given.
    const std::size_t refused = type_as_entry_text(text);
    if (refused != std::string::npos) {
        return Refusal{"znak, którego nie można wpisać: " + shown_character(decoded[refused])};
    }
    return text;
}

std::variant<NewEntry, Refusal> entry_from_cells(const std::vector<std::string>& cells) {
    // Cell 0 is never dropped, and empty cells between filled ones stay. A row without cells skips
    // the loop and is refused below for its empty English word.
    std::size_t used = cells.size();
    while (used > 1 && cells[used - 1].empty()) --used;
    NewEntry entry;
    for (std::size_t i = 0; i < used; ++i) {
        auto text = typed_text(cells[i]);
        if (auto* refusal = std::get_if<Refusal>(&text)) return *refusal;
        if (i == 0) {
            entry.english = std::get<std::string>(std::move(text));
            continue;
        }
        if (i > 1) entry.polish += ' ';
        entry.polish += std::get<std::string>(text);
    }
    if (entry.english.empty()) return Refusal{"puste słowo angielskie"};
    if (entry.english.size() > english_word_limit) {
        return Refusal{"słowo angielskie ma " + characters(entry.english.size()) +
                       ", a może mieć najwyżej " + std::to_string(english_word_limit)};
    }
    if (entry.polish.empty()) return Refusal{"brak polskiego znaczenia", true};
    // Measured after joining, separators included: four meanings of 63 characters make 4 * 63 + 3
    // = 255 and are refused. A byte is a character in code page 852, so size() counts characters.
    if (entry.polish.size() > polish_text_limit) {
        return Refusal{"polskie znaczenia mają razem " + characters(entry.polish.size()) +
                       ", a mogą mieć najwyżej " + std::to_string(polish_text_limit)};
    }
    return entry;
}

std::vector<std::string> cells_of_entry(std::string_view polish, std::string_view english) {
    std::vector<std::string> cells{platform::utf8_from_cp852(english)};
    for (const auto& meaning : meanings_of(polish)) {
        cells.push_back(platform::utf8_from_cp852(meaning));
    }
    return cells;
}

}  // namespace commands
