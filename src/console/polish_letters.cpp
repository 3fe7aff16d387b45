#include "console/polish_letters.hpp"

#include "platform/cp852.hpp"

namespace {

// The nine pairs, the capital and the small letter at the same index.
const char* const polish_capitals = "ĄĆĘŁŃÓŚŹŻ"_cp852;
const char* const polish_smalls = "ąćęłńóśźż"_cp852;
constexpr int polish_pairs = 9;

// Index of `byte` in `letters`, or -1.
int pair_index(const char* letters, unsigned char byte) {
    for (int i = 0; i < polish_pairs; ++i) {
        if (static_cast<unsigned char>(letters[i]) == byte) return i;
    }
    return -1;
}

bool is_capital(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || pair_index(polish_capitals, byte) >= 0;
}

// Replaces `*chr` by its partner when it is one of `from` (with `ascii_shift` for the
// letters of `first` to `last`); false when it was converted.
bool convert_letter(char* chr, char first, char last, int ascii_shift, const char* from,
                    const char* to) {
    const auto byte = static_cast<unsigned char>(*chr);
    if (*chr >= first && *chr <= last) {
        *chr = static_cast<char>(byte + ascii_shift);
        return false;
    }
    const int index = pair_index(from, byte);
    if (index < 0) return true;
    *chr = to[index];
    return false;
}

}  // namespace

bool Konwersja(char* chr, LetterMode mode) {
    const auto byte = static_cast<unsigned char>(*chr);
    switch (mode) {
        case LetterMode::to_lower:
            return convert_letter(chr, 'A', 'Z', 32, polish_capitals, polish_smalls);
        case LetterMode::digit_test:
            return !(byte >= '0' && byte <= '9');
        case LetterMode::to_upper:
            return convert_letter(chr, 'a', 'z', -32, polish_smalls, polish_capitals);
        case LetterMode::filter:
            break;
    }
    const bool printable = byte >= 32 && byte <= 126;
    return !(printable || pair_index(polish_capitals, byte) >= 0 ||
             pair_index(polish_smalls, byte) >= 0);
}

bool Konwersja(char* chr, bool convert, bool digits_only, bool to_lower) {
    if (to_lower) return Konwersja(chr, LetterMode::to_lower);
    if (digits_only) return Konwersja(chr, LetterMode::digit_test);
    if (convert) return Konwersja(chr, LetterMode::to_upper);
    return Konwersja(chr, LetterMode::filter);
}

bool big_space(char* str) {
    return !is_capital(static_cast<unsigned char>(str[0]));
}
