#include "console/meanings.hpp"

#include <string_view>

#include "console/letters.hpp"

namespace {

// The first `count` characters of both texts agree, ignoring the case of A to Z.
bool agree(std::string_view a, std::string_view b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (capital_ascii_letter(a[i]) != capital_ascii_letter(b[i])) return false;
    }
    return true;
}

}  // namespace

bool has_meaning(std::string_view polish, std::string_view phrase) {
    // The meanings break where the meaning list breaks: at a blank in front of a capital
    // letter, and at a line feed (which odd files hold). Blanks are found with find(), which
    // looks for one byte fast; line feeds only in a text that holds one.
    const bool line_feeds = polish.find('\n') != std::string_view::npos;
    // Without line feeds every meaning but the first begins behind a blank with a capital
    // letter, which agrees with the phrase's first character only when it is that character
    // with A to Z folded: most texts hold no such byte and need no closer look. (Search
    // budget, 12 times `cat FILE` with 10,000 matches listed: that search in 1,000,000 entries
    // took 67 ms without this look, 44 with it.)
    if (!line_feeds && !polish.empty() && !phrase.empty() &&
        capital_ascii_letter(polish.front()) != capital_ascii_letter(phrase.front()) &&
        polish.find(capital_ascii_letter(phrase.front()), 1) == std::string_view::npos) {
        return false;
    }
    std::size_t begin = 0;
    for (std::size_t i = 0;; ++i) {
        i = line_feeds ? polish.find_first_of(" \n", i) : polish.find(' ', i);
        if (i == std::string_view::npos) break;
        if (polish[i] == ' ' && (i + 1 == polish.size() || !is_capital(polish[i + 1]))) continue;
        if (same_text_ignoring_case(polish.substr(begin, i - begin), phrase)) return true;
        begin = i + 1;
    }
    return same_text_ignoring_case(polish.substr(begin), phrase);
}

bool same_text_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && agree(a, b, a.size());
}

std::string meaning_list(std::string_view polish) {
    std::string list(polish.substr(0, polish.find('\0')));
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i] == ' ' && is_capital(list[i + 1])) list[i] = '\n';
    }
    return list + '\n';
}

std::vector<std::string> meanings_of(std::string_view polish) {
    const std::string list = meaning_list(polish);
    std::vector<std::string> items;
    for (std::size_t start = 0, feed; (feed = list.find('\n', start)) != std::string::npos;
         start = feed + 1) {
        items.push_back(list.substr(start, feed - start));
    }
    return items;
}
