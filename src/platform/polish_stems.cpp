/*
 * Looks up the base forms of a word by converting it from code page 852 to the dictionary's own
 * text, asking libhunspell for stems, and converting each stem back. Opening a dictionary settles
 * once which text it uses, and every later lookup on that object converts by that choice. The
 * hunspell handle lives in a private struct that the public object owns, so it lasts as long as
 * that object. A build without TRELVIK_HAVE_HUNSPELL gets the same functions, but none of them
 * ever yields a dictionary.
 */
#include "platform/polish_stems.hpp"

#include <array>
#include <utility>

#include "platform/cp852.hpp"

#ifdef TRELVIK_HAVE_HUNSPELL
#include <hunspell/hunspell.h>
#endif

namespace platform {

#ifdef TRELVIK_HAVE_HUNSPELL

namespace {

// The Polish letters in ISO 8859-2, the text of Debian's dictionary: its byte and the letter.
constexpr std::pair<unsigned char, char32_t> latin2_letters[] = {
    {0xA1, U'Ą'}, {0xC6, U'Ć'}, {0xCA, U'Ę'}, {0xA3, U'Ł'}, {0xD1, U'Ń'}, {0xD3, U'Ó'},
    {0xA6, U'Ś'}, {0xAC, U'Ź'}, {0xAF, U'Ż'}, {0xB1, U'ą'}, {0xE6, U'ć'}, {0xEA, U'ę'},
    {0xB3, U'ł'}, {0xF1, U'ń'}, {0xF3, U'ó'}, {0xB6, U'ś'}, {0xBC, U'ź'}, {0xBF, U'ż'},
};

enum class DictionaryText { latin2, utf8, other };

// The text of a dictionary by the name its SET line gives it ("ISO8859-2", "UTF-8", ...).
DictionaryText dictionary_text(std::string_view name) {
    // Dashes and underscores are dropped and a to z raised, so "ISO8859-2" and "iso-8859-2" both
    // compare as "ISO88592".
    std::string plain;
    for (const char c : name) {
        if (c == '-' || c == '_') continue;
        plain += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (plain == "ISO88592") return DictionaryText::latin2;
    if (plain == "UTF8") return DictionaryText::utf8;
    return DictionaryText::other;
}

// A code page 852 word in the dictionary's text; nothing when a letter is not there.
std::optional<std::string> to_dictionary(std::string_view word, DictionaryText text) {
    std::string converted;
    for (const char byte : word) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 32 && code < 127) {
            converted += byte;
            continue;
        }
        // Control bytes refuse the whole word; from here on the code is 128 or more and needs the
        // glyph table.
        if (code < 32 || code == 127) return std::nullopt;
        const char32_t letter = cp852_glyphs[code];
        if (text == DictionaryText::utf8) {
            append_utf8(converted, letter);
            continue;
        }
        bool found = false;
        for (const auto& [latin2, unicode] : latin2_letters) {
            if (unicode != letter) continue;
            converted += static_cast<char>(latin2);
            found = true;
        }
        // Only the 18 letters of the table pass: ą, byte 0xA5 in code page 852, becomes 0xB1,
        // while é refuses the word.
        if (!found) return std::nullopt;
    }
    return converted;
}

// A word in the dictionary's text in code page 852; nothing when a letter is not there.
std::optional<std::string> from_dictionary(std::string_view word, DictionaryText text) {
    std::string converted;
    if (text == DictionaryText::utf8) {
        converted = cp852_from_utf8(word);
        // Converting back and comparing catches any character that code page 852 could not hold,
        // so an altered word is never returned.
        if (utf8_from_cp852(converted) != word) return std::nullopt;
        return converted;
    }
    for (const char byte : word) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 32 && code < 127) {
            converted += byte;
            continue;
        }
        bool found = false;
        for (const auto& [latin2, unicode] : latin2_letters) {
            if (latin2 != code) continue;
            converted += static_cast<char>(cp852_from_unicode(unicode));
            found = true;
        }
        if (!found) return std::nullopt;
    }
    return converted;
}

}  // namespace

// Sole owner of the hunspell handle; copying is deleted because two owners would destroy it twice.
struct PolishStems::Dictionary {
    Dictionary(Hunhandle* opened, DictionaryText read_as) : handle(opened), text(read_as) {}
    ~Dictionary() { Hunspell_destroy(handle); }
    Dictionary(const Dictionary&) = delete;
    Dictionary& operator=(const Dictionary&) = delete;

    Hunhandle* handle;
    DictionaryText text;
};

// Looks only at the files, so open_installed() can still return nothing, for instance when the
// dictionary's text is of another kind.
bool PolishStems::installed() {
    const std::optional<std::string> base = installed_polish_stems();
    return base && readable_regular_file(*base + ".aff") && readable_regular_file(*base + ".dic");
}

std::unique_ptr<PolishStems> PolishStems::open(const std::string& base) {
    const std::string affixes = base + ".aff";
    const std::string words = base + ".dic";
    if (!readable_regular_file(affixes) || !readable_regular_file(words)) return nullptr;
    Hunhandle* handle = Hunspell_create(affixes.c_str(), words.c_str());
    if (handle == nullptr) return nullptr;
    const DictionaryText text = dictionary_text(Hunspell_get_dic_encoding(handle));
    // Takes ownership before the text is checked, so that the return below also destroys the
    // handle.
    auto dictionary = std::make_unique<Dictionary>(handle, text);
    if (text == DictionaryText::other) return nullptr;
    return std::unique_ptr<PolishStems>(new PolishStems(std::move(dictionary)));
}

std::vector<std::string> PolishStems::base_forms(std::string_view word) const {
    std::vector<std::string> forms;
    const std::optional<std::string> asked = to_dictionary(word, dictionary_->text);
    if (!asked || asked->empty()) return forms;
    char** stems = nullptr;
    const int count = Hunspell_stem(dictionary_->handle, &stems, asked->c_str());
    for (int i = 0; i < count; ++i) {
        // A stem that code page 852 cannot hold is skipped and the others are kept, in hunspell's
        // order.
        if (auto form = from_dictionary(stems[i], dictionary_->text)) {
            forms.push_back(std::move(*form));
        }
    }
    // The list belongs to hunspell and is freed by it; the forms are already copies of their own.
    Hunspell_free_list(dictionary_->handle, &stems, count);
    return forms;
}

#else

// Empty, but defined so that the unique_ptr member can be destroyed in this build too.
struct PolishStems::Dictionary {};

bool PolishStems::installed() {
    return false;
}

std::unique_ptr<PolishStems> PolishStems::open(const std::string&) {
    return nullptr;
}

std::vector<std::string> PolishStems::base_forms(std::string_view) const {
    return {};
}

#endif

PolishStems::PolishStems(std::unique_ptr<Dictionary> dictionary)
    : dictionary_(std::move(dictionary)) {}

// Defined here because deleting the Dictionary needs its full type, which the header only
// declares.
PolishStems::~PolishStems() = default;

std::unique_ptr<PolishStems> PolishStems::open_installed() {
    const std::optional<std::string> base = installed_polish_stems();
    return base ? open(*base) : nullptr;
}

}  // namespace platform
