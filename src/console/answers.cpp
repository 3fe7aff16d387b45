/*
 * Judges quiz answers by comparing the typed text with the English word or with each line of a
 * meaning list, stopping at the first match.
 */
#include "console/answers.hpp"

#include "console/meanings.hpp"

namespace {

// How many leading characters of an item of `length` characters an inflected answer must
// share with it.
std::size_t compared_with_inflection(std::size_t length) {
    // With inflection "budynek" (7 letters) is compared in its first 4, so "budynki" passes, while
    // "dom" (3) must agree in all its letters.
    if (length <= 3) return length;
    if (length <= 5) return 3;
    if (length == 6) return 4;
    return length - 3;
}

bool item_matches(std::string_view item, std::string_view typed, bool inflection) {
    if (!inflection) return same_text_ignoring_case(item, typed);
    const std::size_t count = compared_with_inflection(item.size());
    return typed.size() >= count &&
           same_text_ignoring_case(item.substr(0, count), typed.substr(0, count));
}

}  // namespace

bool accepts_english(std::string_view typed, std::string_view english) {
    return same_text_ignoring_case(typed, english);
}

bool accepts_meaning(std::string_view list, std::string_view typed, bool inflection) {
    // Only an item closed by a line feed is tried: in "Dom\nBudynek" that is "Dom" alone.
    for (auto line_end = list.find('\n'); line_end != std::string_view::npos;
         line_end = list.find('\n')) {
        if (item_matches(list.substr(0, line_end), typed, inflection)) return true;
        list.remove_prefix(line_end + 1);
    }
    return false;
}
