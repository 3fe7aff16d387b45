// Letter classes of code page 852: which bytes a text may hold, digits, and capital and small
// letters with the nine Polish pairs (Ą ą, Ć ć, Ę ę, Ł ł, Ń ń, Ó ó, Ś ś, Ź ź, Ż ż). No locale
// is consulted; bytes count as unsigned.
#pragma once

// What Konwersja asks of a byte, or does to it.
enum class LetterMode {
    // The byte stays; false for printable ASCII (32 to 126) and the 18 Polish letters, true
    // for every other byte.
    filter,
    // The byte stays; false for "0" to "9", true for every other byte.
    digit_test,
    // "a" to "z" and the Polish small letters become capitals.
    to_upper,
    // "A" to "Z" and the Polish capitals become small letters.
    to_lower,
};

// Looks at the byte `chr` points to in `mode`. The result is false when the byte is of the
// mode's class (for a conversion: a letter that was converted) and true when it is not.
bool Konwersja(char* chr, LetterMode mode);

// Konwersja in the mode of the first flag that is set: to_lower, digits_only (the digit
// test), convert (to upper); the filter when none is.
bool Konwersja(char* chr, bool convert, bool digits_only, bool to_lower);

// False when the text begins with a capital letter ("A" to "Z" or a Polish capital); true
// otherwise, for an empty text too.
bool big_space(char* str);
