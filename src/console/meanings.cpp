#include "console/meanings.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/polish_letters.hpp"
#include "platform/byte_scan.hpp"

namespace {

char fold_case(char character) {
    return character >= 'a' && character <= 'z' ? static_cast<char>(character - 32) : character;
}

// The first `count` characters of both texts agree, ignoring the case of A to Z.
bool agree(std::string_view a, std::string_view b, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (fold_case(a[i]) != fold_case(b[i])) return false;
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

bool begins_meaning(char byte) {
    char text[] = {byte, '\0'};
    return !big_space(text);
}

// False when no piece of a Polish text of up to 64 bytes can be the phrase, as seen from the
// blanks, the line feeds and the phrase's first letter alone: a meaning that is the phrase
// begins at the start or behind a blank or line feed, with the phrase's first letter in
// either case, and ends the phrase's length on, at the end or in front of a blank or line
// feed. It rejects most texts in a few word operations, with no call and few branches.
bool may_hold_meaning(std::string_view polish, std::string_view phrase) {
    const std::size_t size = polish.size();
    const std::size_t length = phrase.size();
    if (size < length) return false;
    if (length == 0 || length >= 64 || size > 64) return true;  // left to the full comparison
    // Setting the bit that tells a small letter from a capital (0x20) on both sides makes the
    // letters A to Z and a to z meet their other case; other bytes may meet one more byte,
    // which only lets a text through to the full comparison.
    constexpr std::uint64_t case_bits = 0x2020202020202020ull;
    const auto first = static_cast<unsigned char>(phrase.front() | 0x20);
    // Every byte up to the blank counts as a break: the blank and the line feed are the only
    // ones a meaning list breaks at, but one look finds them all, and more breaks only let
    // more texts through.
    std::uint64_t breaks = 0;  // bit i: byte i is a blank, a line feed or another control
    std::uint64_t firsts = 0;  // bit i: byte i may be the phrase's first letter
    const auto look = [&](std::uint64_t word, std::size_t at) {
        using platform::byte_bits;
        using platform::bytes_below;
        using platform::bytes_equal;
        breaks |= byte_bits(bytes_below(word, ' ' + 1)) << at;
        firsts |= byte_bits(bytes_equal(word | case_bits, first)) << at;
    };
    if (size >= 8) {
        for (std::size_t at = 0; at + 8 < size; at += 8) look(platform::load_word(&polish[at]), at);
        // The last eight bytes, some of them once more.
        look(platform::load_word(&polish[size - 8]), size - 8);
    } else {
        char word[8] = {};  // 0x00 behind the text: breaks behind its end are no matter
        std::copy(polish.begin(), polish.end(), word);
        look(platform::load_word(word), 0);
    }
    const std::uint64_t starts = (breaks << 1 | 1) & firsts;
    // Bit i: a piece from byte i on ends after `length` bytes, at a break or the end.
    const std::uint64_t ending = breaks >> length | std::uint64_t{1} << (size - length);
    return (starts & ending) != 0;
}

}  // namespace

bool has_meaning(std::string_view polish, std::string_view phrase) {
    if (!may_hold_meaning(polish, phrase)) return false;
    // The breaks lie at blanks (memchr finds them fast) and, in odd files, at line feeds.
    const bool line_feeds = polish.find('\n') != std::string_view::npos;
    std::size_t begin = 0;
    for (std::size_t i = 0;; ++i) {
        i = line_feeds ? polish.find_first_of(" \n", i) : polish.find(' ', i);
        if (i == std::string_view::npos) break;
        if (polish[i] == ' ' && (i + 1 == polish.size() || !begins_meaning(polish[i + 1])))
            continue;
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
        if (*at == ' ' && !big_space(at + 1)) *at = '\n';
    }
    addChar(text, '\n');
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
