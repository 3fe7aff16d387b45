/*
 * Translates between the UTF-8 names used on the command line and the code page 852 paths used for
 * files. The two built-in dictionaries are settled first, by letter; other lookups go through the
 * catalogue, which the functions here read afresh on each call, except that a typed choice is
 * matched against lines its caller already holds.
 */
#include "storage/dictionary_names.hpp"

#include <cstdio>

#include "platform/cp852.hpp"

namespace {

// The catalogue's lines; none when there is no catalogue or it cannot be read.
std::vector<std::string> listed_paths() {
    std::vector<std::string> paths;
    const auto catalogue = read_catalogue();
    if (!catalogue) return paths;
    for (const auto& line : catalogue_lines(*catalogue)) paths.emplace_back(line.text);
    return paths;
}

}  // namespace

std::string dictionary_name(std::string_view path) {
    if (path == main_dictionary) return "A";
    if (path == important_words_dictionary) return "B";
    std::string_view name = shown_name(path);
    if (name.ends_with(dictionary_extension)) name.remove_suffix(dictionary_extension.size());
    return platform::utf8_from_cp852(name);
}

std::optional<Dictionary> find_dictionary(std::string_view name) {
    if (name == "A") return Dictionary{main_dictionary};
    if (name == "B") return Dictionary{important_words_dictionary};
    // A name with a character outside code page 852 can match no listed path, so it is not looked
    // up in an approximate form.
    const auto wanted = platform::cp852_from_utf8_exactly(name);
    if (!wanted) return std::nullopt;
    for (const auto& path : listed_paths()) {
        if (!usable_dictionary_path(path)) continue;
        std::string_view listed = shown_name(path);
        // The full name is tried before the one without its extension, and the first catalogue
        // line that fits either way wins.
        if (listed == *wanted) return Dictionary{path};
        if (listed.ends_with(dictionary_extension))
            listed.remove_suffix(dictionary_extension.size());
        if (listed == *wanted) return Dictionary{path};
    }
    return std::nullopt;
}

std::variant<Dictionary, std::string> new_user_dictionary(std::string_view name) {
    const auto text = platform::cp852_from_utf8_exactly(name);
    if (!text) return std::string("nazwa słownika ma znak spoza strony kodowej 852");
    if (text->empty()) return std::string("nazwa słownika jest pusta");
    if (text->find('\0') != std::string::npos) return std::string("nazwa słownika ma bajt 0");
    // The menu's own rule and its messages.
    const NameRefusal refusal = dictionary_name_refusal(*text);
    if (refusal != NameRefusal::none)
        return platform::utf8_from_cp852(name_refusal_message(refusal));
    return Dictionary{user_dictionary_path(*text), false};
}

std::vector<Dictionary> known_dictionaries() {
    std::vector<Dictionary> dictionaries{{main_dictionary}, {important_words_dictionary}};
    for (auto& path : listed_paths()) dictionaries.push_back({std::move(path)});
    return dictionaries;
}

DictionaryChoice dictionary_of_choice(const char* typed, const std::vector<CatalogueLine>& lines) {
    DictionaryChoice choice;
    // Only the first character counts, so a word such as "abc" also chooses the main dictionary.
    if (typed[0] == 'A' || typed[0] == 'a') {
        return {DictionaryChoice::Outcome::chosen, main_dictionary};
    }
    if (typed[0] == 'B' || typed[0] == 'b') {
        return {DictionaryChoice::Outcome::chosen, important_words_dictionary};
    }
    int number = 0;
    // Text behind the number is ignored: "3x" gives 3, "010" gives 8 and "0x1F" gives 31. Text
    // with no number in front leaves `line` null, and `choice` keeps its default, no_such_index.
    const CatalogueLine* line =
        std::sscanf(typed, "%i", &number) == 1 ? numbered_line(lines, number) : nullptr;
    if (line == nullptr) return choice;
    if (!usable_dictionary_path(line->text)) {
        choice.outcome = DictionaryChoice::Outcome::unusable_line;
        return choice;
    }
    return {DictionaryChoice::Outcome::chosen, std::string(line->text)};
}
