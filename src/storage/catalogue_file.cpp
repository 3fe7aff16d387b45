/*
 * Splits the catalogue's bytes into lines, decides which names and paths are acceptable, and
 * changes the file on disk. Reading yields one string, and the lines found in it are views and
 * offsets into that string, so it must outlive them and stay unchanged. Removal uses those offsets
 * to cut out exactly one line, while adding works on the file itself. The test of a listed path
 * goes through the same name check as a newly typed name, so both keep one set of rules.
 */
#include "storage/catalogue_file.hpp"

#include <algorithm>

#include "platform/cp852.hpp"
#include "platform/files.hpp"

namespace {

// The longest path a catalogue line may hold.
constexpr std::size_t path_limit = 254;

// True for an empty text as well as for one made up of line ends.
bool holds_no_line(std::string_view catalogue) {
    return catalogue.find_first_not_of("\r\n") == std::string_view::npos;
}

// The line end that must come first when a line is added behind `catalogue`.
std::string_view line_end_missing(std::string_view catalogue) {
    // Completes a half-written line end instead of doubling it: behind "Moje/a.dat" it gives CR
    // LF, behind "Moje/a.dat" and CR just LF, and behind a finished line nothing.
    if (catalogue.empty() || catalogue.back() == '\n') return "";
    return catalogue.back() == '\r' ? "\n" : "\r\n";
}

}  // namespace

std::string_view shown_name(std::string_view line) {
    const std::size_t slash = line.find('/');
    return slash == std::string_view::npos ? line : line.substr(slash + 1);
}

std::vector<CatalogueLine> catalogue_lines(std::string_view catalogue) {
    std::vector<CatalogueLine> lines;
    std::size_t start = 0;
    while (start < catalogue.size()) {
        // For "Moje/a.dat" CR LF CR LF the first line has 10 bytes of text, start 0 and end 12.
        // The second runs from 12 to 14, is empty once its line end is cut off, and is left out,
        // so it takes up no number.
        const std::size_t feed = catalogue.find('\n', start);
        const std::size_t end = feed == std::string_view::npos ? catalogue.size() : feed + 1;
        std::string_view text = catalogue.substr(start, end - start);
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (!text.empty()) lines.push_back({text, start, end});
        start = end;
    }
    return lines;
}

const CatalogueLine* numbered_line(const std::vector<CatalogueLine>& lines, long long number) {
    // The test for numbers below 1 must come first: a negative one would turn into a huge value in
    // the unsigned comparison. The pointer returned is into `lines` and lasts no longer than that
    // vector's elements.
    if (number < 1 || static_cast<unsigned long long>(number) > lines.size()) return nullptr;
    return &lines[static_cast<std::size_t>(number - 1)];
}

NameRefusal dictionary_name_refusal(std::string_view name) {
    // The length 3 is given because a view made from the bare literal would stop before the NUL
    // and let names holding one through.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos) {
        return NameRefusal::separator;
    }
    if (name == "." || name == "..") return NameRefusal::dots;
    const std::string file_name = std::string(name) + std::string(dictionary_extension);
    // The name is checked with the backup's extension attached, since the longer name must fit the
    // disk too.
    const auto check = platform::check_file_name(file_name + std::string(backup_extension));
    if (check == platform::FileNameCheck::not_allowed) return NameRefusal::not_allowed;
    // With "Moje/" (5 bytes) and ".dat" (4) a name may have up to 245 bytes, which makes 254 in
    // all.
    if (user_folder_prefix.size() + file_name.size() > path_limit ||
        check == platform::FileNameCheck::too_long) {
        return NameRefusal::too_long;
    }
    return NameRefusal::none;
}

std::string_view name_refusal_message(NameRefusal refusal) {
    switch (refusal) {
        case NameRefusal::separator:
            return "NAZWA SŁOWNIKA NIE MOŻE ZAWIERAĆ ZNAKÓW \"/\" ANI \"\\\"!!!"_cp852;
        case NameRefusal::dots:
            return "NAZWA SŁOWNIKA NIE MOŻE BYĆ \".\" ANI \"..\"!!!"_cp852;
        case NameRefusal::too_long:
            return "NAZWA SŁOWNIKA JEST ZA DŁUGA!!!"_cp852;
        case NameRefusal::not_allowed:
            return "TAKA NAZWA SŁOWNIKA NIE JEST DOZWOLONA!!!"_cp852;
        case NameRefusal::none:
            break;
    }
    return {};
}

std::string user_dictionary_path(std::string_view name) {
    return std::string(user_folder_prefix) + std::string(name) + std::string(dictionary_extension);
}

bool usable_dictionary_path(std::string_view line) {
    // The size test asks for at least one byte of name, so "Moje/.dat" (9 bytes) is refused, and
    // it keeps the subtraction below from wrapping round.
    if (line.size() <= user_folder_prefix.size() + dictionary_extension.size() ||
        !line.starts_with(user_folder_prefix) || !line.ends_with(dictionary_extension)) {
        return false;
    }
    const std::size_t name_length =
        line.size() - user_folder_prefix.size() - dictionary_extension.size();
    const std::string_view name = line.substr(user_folder_prefix.size(), name_length);
    return dictionary_name_refusal(name) == NameRefusal::none;
}

std::optional<std::string> read_catalogue() {
    // A missing catalogue is an ordinary state and reads as empty, which callers can tell from a
    // failed read.
    if (!platform::name_taken(catalogue_file)) return std::string();
    return platform::read_file(catalogue_file);
}

bool is_listed(std::string_view catalogue, std::string_view line) {
    const auto lines = catalogue_lines(catalogue);
    return std::any_of(lines.begin(), lines.end(),
                       [&](const CatalogueLine& listed) { return listed.text == line; });
}

bool append_catalogue_lines(const std::vector<std::string>& paths) {
    std::string lines;
    for (const std::string& path : paths) lines += path + "\r\n";
    // A new catalogue appears whole: never empty, never with half a line.
    platform::FileError error = platform::FileError::none;
    if (platform::create_file(catalogue_file, lines, error)) return true;
    // Only a catalogue that is there already leads on to appending; any other error ends the
    // attempt.
    if (error != platform::FileError::exists) return false;
    auto file = platform::File::open(catalogue_file, platform::File::Mode::read_append);
    if (!file) return false;
    std::string catalogue(static_cast<std::size_t>(file->size()), '\0');
    // Cut to the bytes really read, so that the last byte looked at for a line end comes from the
    // file.
    catalogue.resize(file->read(catalogue.data(), catalogue.size()));
    // The missing line end and the new lines go out in a single append, so they are not written in
    // separate steps.
    return file->append(std::string(line_end_missing(catalogue)) + lines);
}

// `line` must come from these same bytes, because its offsets are used to cut them.
bool remove_catalogue_line(std::string_view catalogue, const CatalogueLine& line) {
    std::string rest(catalogue.substr(0, line.start));
    rest += catalogue.substr(line.end);
    // If blank lines alone remain, up to 10 bytes of them go with the file; a longer rest is
    // written back.
    if (catalogue_lines(rest).empty() &&
        rest.size() <= static_cast<std::uint64_t>(CatalogueTidy::after_removal)) {
        platform::FileError error = platform::FileError::none;
        return platform::remove_file(catalogue_file, error);
    }
    return platform::replace_file(catalogue_file, rest);
}

void tidy_catalogue(CatalogueTidy step) {
    const auto size = platform::file_size(catalogue_file);
    // The size is tested before reading, so a catalogue above the threshold is left alone without
    // being opened here.
    if (!size || *size > static_cast<std::uint64_t>(step)) return;
    const auto catalogue = platform::read_file(catalogue_file);
    platform::FileError error = platform::FileError::none;
    if (catalogue && holds_no_line(*catalogue)) platform::remove_file(catalogue_file, error);
}
