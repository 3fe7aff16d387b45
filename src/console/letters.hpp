// The letters of code page 852 as the program knows them: printable ASCII and the 18 Polish
// letters, the nine pairs Ą ą, Ć ć, Ę ę, Ł ł, Ń ń, Ó ó, Ś ś, Ź ź, Ż ż. They are what may be
// typed; case is folded for A to Z alone (where Polish letters must agree exactly) or for A to
// Z and the Polish letters; a Polish letter's mark can be left out ("ż" typed as "z"). No
// locale is consulted. Defined here, a table lookup each, since searches fold every byte they
// compare.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/cp852.hpp"

namespace letter_tables {

// The Polish capitals and small letters, a pair at each index, and each letter without its
// mark.
inline constexpr std::string_view polish_capitals = "ĄĆĘŁŃÓŚŹŻ"_cp852;
inline constexpr std::string_view polish_smalls = "ąćęłńóśźż"_cp852;
inline constexpr std::string_view unmarked_capitals = "ACELNOSZZ";
inline constexpr std::string_view unmarked_smalls = "acelnoszz";

struct Tables {
    std::array<char, 256> small{};
    std::array<char, 256> capital{};
    std::array<char, 256> unmarked{};
    std::array<bool, 256> typeable{};
    std::array<bool, 256> is_capital{};
};

consteval Tables made() {
    Tables t;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        t.small[byte] = byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : c;
        t.capital[byte] = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : c;
        t.unmarked[byte] = c;
        t.typeable[byte] = byte >= 32 && byte <= 126;
        t.is_capital[byte] = byte >= 'A' && byte <= 'Z';
    }
    for (std::size_t i = 0; i < polish_capitals.size(); ++i) {
        const auto capital = static_cast<unsigned char>(polish_capitals[i]);
        const auto small = static_cast<unsigned char>(polish_smalls[i]);
        t.small[capital] = polish_smalls[i];
        t.capital[small] = polish_capitals[i];
        t.unmarked[capital] = unmarked_capitals[i];
        t.unmarked[small] = unmarked_smalls[i];
        t.typeable[capital] = t.typeable[small] = true;
        t.is_capital[capital] = true;
    }
    return t;
}

inline constexpr Tables tables = made();

constexpr std::size_t at(char byte) {
    return static_cast<unsigned char>(byte);
}

}  // namespace letter_tables

// Whether the line editor takes the byte: printable ASCII (32 to 126) or a Polish letter.
constexpr bool is_typeable(char byte) {
    return letter_tables::tables.typeable[letter_tables::at(byte)];
}

constexpr bool is_digit(char byte) {
    return byte >= '0' && byte <= '9';
}

// "A" to "Z" or a Polish capital.
constexpr bool is_capital(char byte) {
    return letter_tables::tables.is_capital[letter_tables::at(byte)];
}

// The small letter of a capital, "A" to "Z" or Polish; any other byte as it is.
constexpr char small_letter(char byte) {
    return letter_tables::tables.small[letter_tables::at(byte)];
}

// Whether two bytes are one letter but for case, "A" to "Z" and the Polish letters.
constexpr bool same_letter(char a, char b) {
    return small_letter(a) == small_letter(b);
}

// `text` with every capital, "A" to "Z" or Polish, as its small letter.
inline std::string small_letters(std::string_view text) {
    std::string small(text);
    for (char& letter : small) letter = small_letter(letter);
    return small;
}

// The capital of a small letter, "a" to "z" or Polish; any other byte as it is.
constexpr char capital_letter(char byte) {
    return letter_tables::tables.capital[letter_tables::at(byte)];
}

// The same for "A" to "Z" alone: Polish letters stay as they are.
constexpr char small_ascii_letter(char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte + 32) : byte;
}
constexpr char capital_ascii_letter(char byte) {
    return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 32) : byte;
}

// Every "A" to "Z" of `text` as a small letter, in place.
inline void small_ascii_letters(std::string& text) {
    for (char& letter : text) letter = small_ascii_letter(letter);
}

// A Polish letter without its mark ("ą" as "a", "Ż" as "Z"); any other byte as it is.
constexpr char without_mark(char byte) {
    return letter_tables::tables.unmarked[letter_tables::at(byte)];
}
