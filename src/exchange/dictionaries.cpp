#include "exchange/dictionaries.hpp"

#include "maintenance/dodaj_slowo.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/catalogue.hpp"

namespace exchange {
namespace {

constexpr std::string_view user_folder = "Moje/";
constexpr std::string_view dictionary_extension = ".dat";

// The name the choice screen shows for a catalogue line: the text behind its first '/'.
std::string_view shown_name(std::string_view line) {
    const auto slash = line.find('/');
    return slash == std::string_view::npos ? line : line.substr(slash + 1);
}

std::vector<std::string> listed_paths() {
    std::vector<std::string> paths;
    const auto catalogue = platform::read_file(catalogue_file);
    if (!catalogue) return paths;
    for (const auto& line : catalogue_lines(*catalogue)) paths.emplace_back(line.text);
    return paths;
}

}  // namespace

bool inside_user_folder(std::string_view path) {
    if (!path.starts_with(user_folder)) return false;
    const std::string_view name = path.substr(user_folder.size());
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

std::optional<std::string> code_page_text(std::string_view utf8) {
    std::string text = platform::cp852_from_utf8(utf8);
    if (platform::utf8_from_cp852(text) != utf8) return std::nullopt;
    return text;
}

std::string shown(std::string_view cp852) {
    return platform::utf8_from_cp852(cp852);
}

std::optional<Dictionary> find_dictionary(std::string_view name) {
    if (name == "A") return Dictionary{main_dictionary};
    if (name == "B") return Dictionary{important_words_dictionary};
    const auto wanted = code_page_text(name);
    if (!wanted) return std::nullopt;
    for (const auto& path : listed_paths()) {
        if (!inside_user_folder(path)) continue;
        std::string_view listed = shown_name(path);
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
    if (const char* refusal = refused_dictionary_name(text->c_str())) return shown(refusal);
    return Dictionary{std::string(user_folder) + *text + std::string(dictionary_extension), false};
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
    contents.bytes.resize(file->read(contents.bytes.data(), contents.bytes.size()));
    if (contents.bytes.empty()) return contents;
    if (!contents.bytes.starts_with(dictionary_header)) {
        contents.damage = 0;
        contents.damage_reason = "nagłówek pliku jest uszkodzony";
        return contents;
    }
    file->seek(first_entry_offset);
    Wpis entry;
    for (;;) {
        const EntryRead read = read_entry(*file, entry);
        if (read == EntryRead::end_of_file) break;
        if (read == EntryRead::damaged) {
            contents.damage = entry.start;
            contents.damage_reason = "wpis jest uszkodzony albo urwany";
            break;
        }
        contents.entries.push_back(entry);
    }
    return contents;
}

bool register_user_dictionary(std::string_view path) {
    std::string catalogue;
    if (platform::file_exists(catalogue_file)) {
        auto old = platform::read_file(catalogue_file);
        if (!old) return false;
        catalogue = std::move(*old);
    }
    if (!catalogue.empty() && catalogue.back() == '\r') catalogue += '\n';
    if (!catalogue.empty() && catalogue.back() != '\n') catalogue += "\r\n";
    catalogue += path;
    catalogue += "\r\n";
    return platform::replace_file(catalogue_file, catalogue);
}

bool back_up_dictionary(std::string_view path) {
    const auto slash = path.find_last_of("/\\");
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return platform::make_folder("BAK") &&
           platform::copy_file(path, "BAK/" + std::string(name) + ".BAK");
}

}  // namespace exchange
