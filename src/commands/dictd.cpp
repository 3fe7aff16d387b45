/*
 * Turns a dictd dictionary into entries that pair an English word with its Polish translations.
 * Reading walks the index and cuts each definition out of the definitions text by offset and
 * length; one bad line fails the whole read. Conversion then takes the headword from a
 * definition's first line and picks translations from the lines below by their layout, merging
 * definitions of the same word. Headwords and translations pass through typed_text before they are
 * measured, so the limits apply to the converted text.
 */
#include "commands/dictd.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "console/letters.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

#ifdef TRELVIK_HAVE_ZLIB
#include <zlib.h>
#endif

namespace commands {
namespace {

// The position of a character is its value: A is 0, a is 26, the digit 0 is 52 and / is 63.
// Reordering the string would change each number read from an index.
constexpr std::string_view base64_digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view index_extension = ".index";
constexpr std::size_t max_meaning = english_word_limit;  // a meaning must fit a quiz answer

// The carriage return counts as a blank so that files with CR LF line ends work: lines are split
// at LF alone, and trimming takes the CR off.
bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// Empty lines inside the text are kept, which keeps the line numbers in error messages right, but
// a final LF starts no extra line: "a\n\nb\n" gives "a", "" and "b". The views point into `text`,
// which must outlive them.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t feed = text.find('\n', start);
        if (feed == std::string_view::npos) {
            if (start < text.size()) lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, feed - start));
        start = feed + 1;
    }
    return lines;
}

// The TAB-separated fields of an index line.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const auto tab = line.find('\t', start);
        // Without a further TAB the count is huge, and substr cuts it down to the rest of the
        // line. An empty field is kept, so the positions of the fields hold.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string_view::npos) return fields;
        start = tab + 1;
    }
}

bool is_ascii_lower(char c) {
    return c >= 'a' && c <= 'z';
}

// The length of a Roman sense number ("IV.") at the start of `text`, or 0.
std::size_t roman_number(std::string_view text) {
    std::size_t length = 0;
    while (length < text.size() &&
           std::string_view("IVXL").find(text[length]) != std::string_view::npos) {
        ++length;
    }
    return length > 0 && length < text.size() && text[length] == '.' ? length + 1 : 0;
}

// Drops what stands in front of a translation: blanks, tags "<N>", glosses "[rzeki]", sense
// numbers "2." and sense letters "a.".
std::string_view without_prefixes(std::string_view text) {
    // Prefixes can follow one another in varying order, so each one dropped starts the search
    // anew: "2. a. [rzeki] brzeg" loses "2.", then "a.", then the gloss, and leaves "brzeg".
    for (;;) {
        text = trimmed(text);
        if (text.empty()) return text;
        if (text.front() == '<' || text.front() == '[') {
            const auto close = text.find(text.front() == '<' ? '>' : ']');
            // A tag or gloss that is not closed on its line leaves no telling where a translation
            // would start, so the line yields nothing.
            if (close == std::string_view::npos) return {};
            text.remove_prefix(close + 1);
            continue;
        }
        std::size_t digits = 0;
        while (digits < text.size() && is_digit(text[digits])) ++digits;
        if (digits > 0 && digits < text.size() && text[digits] == '.') {
            text.remove_prefix(digits + 1);
            continue;
        }
        // A blank or the end of the text must follow the dot; without that test an abbreviation
        // such as "m.in." would lose its first letter.
        if (is_ascii_lower(text[0]) && text.size() >= 2 && text[1] == '.' &&
            (text.size() == 2 || text[2] == ' ')) {
            text.remove_prefix(2);
            continue;
        }
        return text;
    }
}

// "good fortune  pomyślność": an English phrase, two blanks, its translation. The blanks stand
// outside brackets and what follows them is no gloss or list of further translations.
bool is_phrase_with_translation(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (c == '[' || c == '(') ++depth;
        // Never drops below zero, so a stray closing bracket does not upset the count for the rest
        // of the line.
        if ((c == ']' || c == ')') && depth > 0) --depth;
        if (depth == 0 && c == ' ' && text[i + 1] == ' ') {
            const std::string_view rest = trimmed(text.substr(i));
            return !rest.empty() &&
                   std::string_view("[(,;").find(rest.front()) == std::string_view::npos;
        }
    }
    return false;
}

// Round and square brackets share one depth, so nested and mixed ones go together. A bracket left
// open drops the rest of the text.
std::string without_brackets(std::string_view text) {
    std::string kept;
    int depth = 0;
    for (const char c : text) {
        if (c == '[' || c == '(') {
            ++depth;
        } else if (c == ']' || c == ')') {
            if (depth > 0) --depth;
        } else if (depth == 0) {
            kept += c;
        }
    }
    return kept;
}

// The translations of one line, split at commas and semicolons.
void add_translations(std::string_view line, std::vector<std::string>& translations) {
    const std::string_view text = without_prefixes(line);
    if (text.empty() || is_phrase_with_translation(text)) return;
    // Brackets go before the split, because a comma inside them separates no translations: "los
    // (dobry, zły); traf" becomes "los ; traf" and gives "los" and "traf".
    const std::string plain = without_brackets(text);
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find_first_of(",;", start);
        if (end == std::string::npos) end = plain.size();
        const std::string_view piece = trimmed(std::string_view(plain).substr(start, end - start));
        if (!piece.empty()) translations.emplace_back(piece);
        // After the last piece this is one past the size, which ends the loop. Empty pieces, as
        // between two commas, were passed over above.
        start = end + 1;
    }
}

// A headword as the index spells it: small letters, digits and blanks only.
std::string index_form(std::string_view word) {
    std::string form;
    for (const char letter : word) {
        const char c = small_ascii_letter(letter);
        if (is_ascii_lower(c) || is_digit(c) || c == ' ' || static_cast<unsigned char>(c) >= 0x80) {
            form += c;
        }
    }
    return form;
}

#ifdef TRELVIK_HAVE_ZLIB
// More than any real dictionary holds: a damaged or hostile .dict.dz stops here.
constexpr std::size_t max_unpacked_size = 512u * 1024 * 1024;

// The content of a gzip file (a dictzip file is one), or nothing when it is not one.
std::optional<std::string> gunzipped(const std::string& packed) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer, so any other kind
    // of file fails in inflate.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    std::string content;
    char chunk[64 * 1024];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    // Z_OK means there may be more to do. The end of the stream leaves the loop, and so does an
    // error, including the one zlib gives when input that was cut short allows no more progress.
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        // inflate lowers avail_out by what it wrote, so the difference is the part of the chunk
        // that was filled.
        content.append(chunk, sizeof chunk - stream.avail_out);
        // Past the limit the result is turned into an error, which stops the loop and makes the
        // test below reject the content, even if the stream has just ended.
        if (content.size() > max_unpacked_size) result = Z_MEM_ERROR;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END) return std::nullopt;
    return content;
}
#endif

// The definitions file beside the index: .dict, or .dict.dz unpacked. Nothing, with `fault`
// set, when neither can be read.
std::optional<std::string> definitions_beside(const std::string& stem, std::string& fault) {
    // An unpacked file is preferred, and the packed one is not looked at then. This also lets a
    // build without zlib work once the user has unpacked the file.
    if (auto plain = platform::read_file(stem + ".dict")) return plain;
    const std::string packed_path = stem + ".dict.dz";
    const auto packed = platform::read_file(packed_path);
    if (!packed) {
        fault = "obok indeksu nie ma pliku " + platform::utf8_from_cp852(stem + ".dict") + " ani " +
                platform::utf8_from_cp852(packed_path);
        return std::nullopt;
    }
#ifdef TRELVIK_HAVE_ZLIB
    if (auto content = gunzipped(*packed)) return content;
    fault =
        "plik " + platform::utf8_from_cp852(packed_path) + " nie jest poprawnym plikiem dictzip";
#else
    fault = "ten Trelvik nie umie czytać plików .dict.dz (zbudowano go bez zlib); rozpakuj " +
            platform::utf8_from_cp852(packed_path) + " poleceniem gunzip i powtórz import";
#endif
    return std::nullopt;
}

}  // namespace

// Reads a number in base 64, highest digit first and without padding: "Bk" is 1 * 64 + 36 = 100.
// Eight digits make at most 48 bits, so the result cannot overflow. An empty text or a foreign
// character gives nothing.
std::optional<std::uint64_t> dictd_number(std::string_view digits) {
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : digits) {
        const auto digit = base64_digits.find(c);
        if (digit == std::string_view::npos) return std::nullopt;
        number = number * 64 + digit;
    }
    return number;
}

// The result is either the definitions in index order or a message ready to show. The alternative
// is picked by its index: 1 is the message.
std::variant<std::vector<DictdDefinition>, std::string> read_dictd(std::string_view index_path) {
    using Result = std::variant<std::vector<DictdDefinition>, std::string>;
    const std::string path(index_path);
    if (!path.ends_with(index_extension)) {
        return Result(std::in_place_index<1>, "plik słownika dictd musi mieć rozszerzenie .index");
    }
    const auto index = platform::read_file(path);
    if (!index)
        return Result(std::in_place_index<1>,
                      "nie można odczytać pliku " + platform::utf8_from_cp852(path));
    std::string fault;
    // The stem is the path without its extension, so "dir/x.index" leads to "dir/x.dict" or
    // "dir/x.dict.dz".
    const auto definitions =
        definitions_beside(path.substr(0, path.size() - index_extension.size()), fault);
    if (!definitions) return Result(std::in_place_index<1>, fault);
    const std::string& text = *definitions;

    std::vector<DictdDefinition> result;
    std::size_t number = 0;
    for (const std::string_view line : lines_of(*index)) {
        // Counted before blank lines are skipped, so the number in the message is the one an
        // editor shows.
        ++number;
        if (trimmed(line).empty()) continue;
        const auto fields = fields_of(line);
        const auto offset = fields.size() >= 3 ? dictd_number(fields[1]) : std::nullopt;
        // The third field is trimmed because it can end in the CR of the line. Fields after it are
        // ignored.
        const auto length = fields.size() >= 3 ? dictd_number(trimmed(fields[2])) : std::nullopt;
        // The offset is checked first, because the subtraction would wrap round if it were greater
        // than the size. Comparing with what is left also avoids adding two numbers from the file.
        if (!offset || !length || *offset > text.size() || *length > text.size() - *offset) {
            return Result(std::in_place_index<1>, "wiersz " + std::to_string(number) + " indeksu " +
                                                      platform::utf8_from_cp852(path) +
                                                      " jest uszkodzony");
        }
        const std::string_view key = fields[0];
        // These keys hold information about the database itself, not words. They are dropped after
        // the range check, so a damaged one still fails the read.
        if (key.starts_with("00database") || key.starts_with("00-database")) continue;
        result.push_back({std::string(key), text.substr(*offset, *length)});
    }
    return result;
}

// Finds the proper spelling for an index key, which lacks capitals and punctuation. With the first
// line "colour, color /.../" and the key "color", the variants are "colour" and "color", and the
// second is returned because it matches.
std::string dictd_headword(std::string_view definition, std::string_view key) {
    std::string_view line = definition.substr(0, definition.find('\n'));
    // Cuts off the pronunciation or the tag, whichever comes first. When neither is there, both
    // searches give npos and the whole line stays.
    line = line.substr(0, std::min(line.find(" /"), line.find(" <")));
    std::vector<std::string_view> variants;
    std::size_t start = 0;
    while (start <= line.size()) {
        const auto comma = std::min(line.find(", ", start), line.size());
        const std::string_view variant = trimmed(line.substr(start, comma - start));
        if (!variant.empty()) variants.push_back(variant);
        start = comma + 2;
    }
    const std::string wanted = index_form(key);
    for (const auto variant : variants) {
        if (index_form(variant) == wanted) return std::string(variant);
    }
    // No variant matches the key: the first one stands for the word, or the key itself when the
    // line holds none.
    return std::string(variants.empty() ? trimmed(key) : variants.front());
}

// Goes by layout alone: each line is either recognised as something other than translations and
// passed over, or handed to add_translations. Repeats are kept here and dropped in dictd_entries.
std::vector<std::string> dictd_translations(std::string_view definition) {
    const auto lines = lines_of(definition);
    std::vector<std::string> translations;
    bool in_sub_entry = false;  // a compound or phrasal verb, up to the next Roman number
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        const std::string_view text = trimmed(line);
        if (text.empty()) continue;
        if (const std::size_t roman = roman_number(text)) {
            std::string_view rest = trimmed(text.substr(roman));
            const auto close = rest.starts_with('<') ? rest.find('>') : std::string_view::npos;
            // A tag with text right behind it marks a sub-entry, while a blank there marks a sense
            // of the headword: "II. <v>take off" sets the flag and "I. <n> bank" clears it. A
            // Roman number without a closed tag clears it too.
            in_sub_entry = close != std::string_view::npos && close + 1 < rest.size() &&
                           rest[close + 1] != ' ';
            // Only `line` loses the number; the tests below still look at `text`, the full line.
            line = rest;
        }
        if (in_sub_entry) continue;
        // A phrase: its English line, then its translation on a line of its own after "- ".
        if (text.starts_with('-')) continue;
        std::string_view next;
        // Looks past blank lines for the next one with content, since the translation that marks
        // this line as a phrase need not follow directly.
        for (std::size_t j = i + 1; j < lines.size() && next.empty(); ++j) next = trimmed(lines[j]);
        if (next.starts_with("- ")) continue;
        // Examples in quotes and cross references.
        if (text.find('"') != std::string_view::npos || text.find('{') != std::string_view::npos ||
            text.find("See also") != std::string_view::npos) {
            continue;
        }
        add_translations(line, translations);
    }
    return translations;
}

// Works in two passes. The first collects the distinct meanings of each word, in order of
// appearance; the second joins them into one Polish text per word. The limit on that text can be
// applied only once all definitions of the word are merged.
DictdEntries dictd_entries(const std::vector<DictdDefinition>& definitions) {
    DictdEntries result;
    std::map<std::string, std::size_t> by_english;  // English word -> index in entries
    // Runs parallel to result.entries: meanings[i] belongs to entries[i], so both must grow
    // together and neither may lose an element before the second pass is over.
    std::vector<std::vector<std::string>> meanings;
    std::set<std::string> refused_headwords;
    for (const auto& definition : definitions) {
        const std::string headword = dictd_headword(definition.text, definition.key);
        auto english = typed_text(headword);
        const auto* word = std::get_if<std::string>(&english);
        if (!word || word->empty() || word->size() > english_word_limit) {
            // Kept as a set of index forms, so a headword that is refused in several definitions
            // is counted as skipped once.
            refused_headwords.insert(index_form(headword));
            continue;
        }
        // The current size is the index the new entry will get, so this must come before the
        // push_back. For a word seen already, nothing is added and `at` leads to its earlier
        // entry.
        auto [at, added] = by_english.try_emplace(*word, result.entries.size());
        if (added) {
            result.entries.push_back({*word, {}});
            meanings.emplace_back();
        }
        auto& kept = meanings[at->second];
        for (const auto& translation : dictd_translations(definition.text)) {
            auto typed = typed_text(translation);
            const auto* meaning = std::get_if<std::string>(&typed);
            // A meaning that does not fit is dropped without being counted; only a word left with
            // no meaning at all shows up in `skipped`.
            if (!meaning || meaning->empty() || meaning->size() > max_meaning) continue;
            if (std::find(kept.begin(), kept.end(), *meaning) == kept.end())
                kept.push_back(*meaning);
        }
    }
    result.skipped = refused_headwords.size();
    std::vector<NewEntry> entries;
    for (std::size_t i = 0; i < result.entries.size(); ++i) {
        std::string polish;
        for (const auto& meaning : meanings[i]) {
            // Counts the joining blank as well: 10 bytes so far and a meaning of 5 make 10 + 1 + 5
            // = 16.
            const std::size_t length =
                polish.empty() ? meaning.size() : polish.size() + 1 + meaning.size();
            // Stops at the first meaning that would not fit, even if a later one is shorter, so
            // the text holds the leading meanings without gaps.
            if (length > polish_text_limit) break;
            if (!polish.empty()) polish += ' ';
            polish += meaning;
        }
        if (polish.empty()) {
            ++result.skipped;
            continue;
        }
        entries.push_back({std::move(result.entries[i].english), std::move(polish)});
    }
    // Swapped in only now, because the loop above still reads the first list by index. Words
    // without a meaning are not in the new one.
    result.entries = std::move(entries);
    return result;
}

}  // namespace commands
