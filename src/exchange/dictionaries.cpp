/*
 * Resolves the dictionary names typed on the command line to file paths and loads dictionary files
 * whole. Names arrive as UTF-8 and are turned into code page 852 first, since catalogue lines and
 * paths are compared and kept in that form. The catalogue is read afresh on each lookup, so no
 * state is held between calls.
 */
#include "exchange/dictionaries.hpp"

#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/catalogue_file.hpp"
#include "storage/file_names.hpp"

namespace exchange {
namespace {

// The catalogue's lines; none when there is no catalogue or it cannot be read.
std::vector<std::string> listed_paths() {
    std::vector<std::string> paths;
    const auto catalogue = read_catalogue();
    if (!catalogue) return paths;
    for (const auto& line : catalogue_lines(*catalogue)) paths.emplace_back(line.text);
    return paths;
}

}  // namespace

std::optional<std::string> code_page_text(std::string_view utf8) {
    std::string text = platform::cp852_from_utf8(utf8);
    // Converting back and comparing shows a loss: a letter the code page lacks, or a broken UTF-8
    // sequence, does not come back as the same bytes.
    if (platform::utf8_from_cp852(text) != utf8) return std::nullopt;
    return text;
}

std::optional<Dictionary> find_dictionary(std::string_view name) {
    if (name == "A") return Dictionary{main_dictionary};
    if (name == "B") return Dictionary{important_words_dictionary};
    const auto wanted = code_page_text(name);
    if (!wanted) return std::nullopt;
    for (const auto& path : listed_paths()) {
        if (!usable_dictionary_path(path)) continue;
        std::string_view listed = shown_name(path);
        // The full shown name is tried before the extension is cut, so for a listed "moje.dat"
        // both "moje.dat" and "moje" find it.
        if (listed == *wanted) return Dictionary{path};
        if (listed.ends_with(dictionary_extension))
            listed.remove_suffix(dictionary_extension.size());
        if (listed == *wanted) return Dictionary{path};
    }
    return std::nullopt;
}

std::variant<Dictionary, std::string> new_user_dictionary(std::string_view name) {
    const auto text = code_page_text(name);
    if (!text) return std::string("nazwa słownika ma znak spoza strony kodowej 852");
    if (text->empty()) return std::string("nazwa słownika jest pusta");
    if (text->find('\0') != std::string::npos) return std::string("nazwa słownika ma bajt 0");
    // The menu's own rule and its messages.
    const NameRefusal refusal = dictionary_name_refusal(*text);
    if (refusal != NameRefusal::none)
        return platform::utf8_from_cp852(name_refusal_message(refusal));
    // Only the path is made up here; `listed` is false so that the caller can tell it from a
    // catalogue entry.
    return Dictionary{user_dictionary_path(*text), false};
}

std::vector<Dictionary> known_dictionaries() {
    std::vector<Dictionary> dictionaries{{main_dictionary}, {important_words_dictionary}};
    for (auto& path : listed_paths()) dictionaries.push_back({std::move(path)});
    return dictionaries;
}

Contents read_dictionary(std::string_view path) {
    Contents contents;
    auto file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return contents;
    contents.exists = true;
    contents.bytes.resize(static_cast<std::size_t>(file->size()));
    // Cut to the count really read, so a short read leaves no zero bytes at the end to be parsed
    // as entries.
    contents.bytes.resize(file->read(contents.bytes.data(), contents.bytes.size()));
    if (contents.bytes.empty()) return contents;
    // A file shorter than the header fails this test too.
    if (!contents.bytes.starts_with(dictionary_header)) {
        contents.damage = 0;
        contents.damage_reason = "nagłówek pliku jest uszkodzony";
        return contents;
    }
    const std::string_view bytes(contents.bytes);
    for (std::uint64_t at = first_entry_offset; at < bytes.size();) {
        const ParsedRecord record = parse_record(bytes.substr(static_cast<std::size_t>(at)), at);
        if (!record.is_entry()) {
            // The walk stops at the first bad record, because the next one is found only through
            // the end of the one before; the entries already collected stay.
            contents.damage = record.start;
            contents.damage_reason = "wpis jest uszkodzony albo urwany";
            break;
        }
        contents.entries.push_back(
            {std::string(record.polish), std::string(record.english), record.start, record.end});
        at = record.end;
    }
    return contents;
}

}  // namespace exchange
