#include "console/meanings.hpp"

#include <algorithm>
#include <cstring>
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

// How many leading characters of an item of `length` characters an inflected phrase must
// share with it.
std::size_t compared_with_inflection(std::size_t length) {
    if (length <= 3) return length;
    if (length <= 5) return 3;
    if (length == 6) return 4;
    return length - 3;
}

bool item_matches(std::string_view item, std::string_view phrase, bool inflection) {
    if (!inflection) return item.size() == phrase.size() && agree(item, phrase, item.size());
    const std::size_t count = compared_with_inflection(item.size());
    return phrase.size() >= count && agree(item, phrase, count);
}

}  // namespace

bool has_meaning(std::string_view polish, std::string_view phrase) {
    // The meanings break where Spacjuj breaks the list: at a blank in front of a capital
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

void addChar(char* text, char character) {
    const std::size_t length = std::strlen(text);
    text[length] = character;
    text[length + 1] = '\0';
}

void Spacjuj(char* text) {
    for (char* at = text; *at != '\0'; ++at) {
        if (*at == ' ' && is_capital(at[1])) *at = '\n';
    }
    addChar(text, '\n');
}

std::string meaning_list(std::string_view polish) {
    std::string list(polish);
    list.resize(polish.size() + 2, '\0');  // room for the line feed Spacjuj appends
    Spacjuj(list.data());
    list.resize(list.find('\0'));
    return list;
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

bool Szukaj(const char* list, const char* phrase, bool inflection) {
    std::string_view rest(list);
    for (auto line_end = rest.find('\n'); line_end != std::string_view::npos;
         line_end = rest.find('\n')) {
        if (item_matches(rest.substr(0, line_end), phrase, inflection)) return true;
        rest.remove_prefix(line_end + 1);
    }
    return false;
}

void Inne_znaczenie2(bool skip, char separator, char* source, char* destination, unsigned size) {
    if (size == 0) return;
    char* found = std::strchr(source, separator);
    if (found == nullptr || separator == '\0') {
        destination[0] = '\0';
        return;
    }
    const char* tail = skip ? found + 1 : found;
    const std::size_t length = std::min<std::size_t>(std::strlen(tail), size - 1);
    std::memmove(destination, tail, length);
    destination[length] = '\0';
    *found = '\0';
}
