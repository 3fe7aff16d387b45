/*
 * Loads word lists graded by how common their words are and looks words up in them. Loading joins
 * the lists into one text, notes where each begins, and then fills a map whose keys are views into
 * that text. The object keeps the text alive for the map, and lookups bring a word into the same
 * form as the keys.
 */
#include "storage/common_words.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "console/letters.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"

namespace {

constexpr std::string_view list_kinds[] = {"english", "american", "british"};

std::string with_small_ascii_letters(std::string text) {
    small_ascii_letters(text);
    return text;
}

}  // namespace

std::optional<CommonWords> CommonWords::load(int most_common_level, std::string_view folder) {
    auto text = std::make_shared<std::string>();
    std::vector<std::pair<std::size_t, int>> level_starts;  // where each list begins
    for (const int level : common_levels) {
        // Stopping here relies on the levels standing in rising order.
        if (level > most_common_level) break;
        for (const std::string_view kind : list_kinds) {
            const std::string path =
                std::string(folder) + "/" + std::string(kind) + "-words." + std::to_string(level);
            const auto list = platform::read_file(path);
            if (!list) continue;
            level_starts.emplace_back(text->size(), level);
            *text += *list;
            *text += '\n';
        }
    }
    if (level_starts.empty()) return std::nullopt;
    // Must come before any view is put in the map, since changing a key's bytes afterwards would
    // spoil its hash.
    small_ascii_letters(*text);
    // A closing entry, so that the last list also finds its end in the entry behind it.
    level_starts.emplace_back(text->size(), 0);
    CommonWords words;
    words.levels_.reserve(std::count(text->begin(), text->end(), '\n'));
    for (std::size_t list = 0; list + 1 < level_starts.size(); ++list) {
        std::string_view rest = std::string_view(*text).substr(
            level_starts[list].first, level_starts[list + 1].first - level_starts[list].first);
        while (!rest.empty()) {
            const auto end = std::min(rest.find('\n'), rest.size());
            std::string_view word = rest.substr(0, end);
            rest.remove_prefix(std::min(end + 1, rest.size()));
            if (word.ends_with('\r')) word.remove_suffix(1);
            // emplace keeps an existing entry, so a word in lists 10 and 35 stays at 10, the more
            // common level.
            if (!word.empty()) words.levels_.emplace(word, level_starts[list].second);
        }
    }
    // Moving the pointer leaves the text where it is, so the map's views stay valid.
    words.text_ = std::move(text);
    return words;
}

std::optional<int> CommonWords::level(std::string_view english) const {
    const auto found = levels_.find(with_small_ascii_letters(platform::utf8_from_cp852(english)));
    if (found == levels_.end()) return std::nullopt;
    return found->second;
}
