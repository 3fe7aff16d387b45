#include "storage/common_words.hpp"

#include <algorithm>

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
    CommonWords words;
    bool found_any = false;
    for (const int level : common_levels) {
        if (level > most_common_level) break;
        for (const std::string_view kind : list_kinds) {
            const std::string path =
                std::string(folder) + "/" + std::string(kind) + "-words." + std::to_string(level);
            const auto text = platform::read_file(path);
            if (!text) continue;
            found_any = true;
            std::string_view rest = *text;
            while (!rest.empty()) {
                const auto end = std::min(rest.find('\n'), rest.size());
                std::string_view word = rest.substr(0, end);
                rest.remove_prefix(std::min(end + 1, rest.size()));
                if (word.ends_with('\r')) word.remove_suffix(1);
                if (!word.empty())
                    words.levels_.emplace(with_small_ascii_letters(std::string(word)), level);
            }
        }
    }
    if (!found_any) return std::nullopt;
    return words;
}

std::optional<int> CommonWords::level(std::string_view english) const {
    const auto found = levels_.find(with_small_ascii_letters(platform::utf8_from_cp852(english)));
    if (found == levels_.end()) return std::nullopt;
    return found->second;
}
