#include "storage/catalogue.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/center.hpp"
#include "console/line_editor.hpp"
#include "console/meanings.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"

namespace {

// The buffer that dodaj_case4 fills with a path.
constexpr std::size_t path_buffer_size = 256;

bool holds_no_line(std::string_view catalogue) {
    return catalogue.find_first_not_of("\r\n") == std::string_view::npos;
}

// The failure of an operation that needs the catalogue: its message centred, a key, and the
// folder Moje made in case it was what was missing.
void report_catalogue_failure(const char* message) {
    center(message);
    platform::wait_for_key();
    platform::make_folder("Moje");
}

// The bytes that add `path` as a line at the end of `catalogue`, ending a last line that
// has no line end first.
std::string appended_line(std::string_view catalogue, const char* path) {
    std::string bytes;
    if (!catalogue.empty() && catalogue.back() == '\r') bytes = "\n";
    if (!catalogue.empty() && catalogue.back() != '\r' && catalogue.back() != '\n') {
        bytes = "\r\n";
    }
    bytes += path;
    bytes += "\r\n";
    return bytes;
}

}  // namespace

std::vector<CatalogueLine> catalogue_lines(std::string_view catalogue) {
    std::vector<CatalogueLine> lines;
    std::size_t start = 0;
    while (start < catalogue.size()) {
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

void list_catalogue(const std::vector<CatalogueLine>& lines) {
    unsigned number = 0;
    for (const auto& line : lines) {
        std::string text(line.text);
        const bool in_folder = text.find('/') != std::string::npos;
        char name[path_buffer_size];
        Inne_znaczenie2(true, '/', text.data(), name, sizeof name);
        platform::print_format("%2u - %s\n", ++number, in_folder ? name : text.c_str());
    }
}

const CatalogueLine* numbered_line(const std::vector<CatalogueLine>& lines, long long number,
                                   std::size_t buffer_size) {
    if (number < 1 || static_cast<unsigned long long>(number) > lines.size()) return nullptr;
    const CatalogueLine& line = lines[static_cast<std::size_t>(number - 1)];
    return line.text.size() < buffer_size ? &line : nullptr;
}

void tidy_catalogue(std::uint64_t threshold) {
    const auto size = platform::file_size(catalogue_file);
    if (!size || *size > threshold) return;
    const auto catalogue = platform::read_file(catalogue_file);
    if (catalogue && holds_no_line(*catalogue)) platform::delete_file(catalogue_file);
}

bool FileList(const char* path) {
    bool registered = false;
    {
        auto file = platform::File::open(catalogue_file, platform::File::Mode::read_append);
        if (file) {
            std::string catalogue(static_cast<std::size_t>(fsize(*file)), '\0');
            catalogue.resize(file->read(catalogue.data(), catalogue.size()));
            const auto lines = catalogue_lines(catalogue);
            if (std::any_of(lines.begin(), lines.end(),
                            [&](const CatalogueLine& line) { return line.text == path; })) {
                std::string text(path);
                char name[128];
                Inne_znaczenie2(true, '/', text.data(), name, sizeof name);
                platform::print_format(
                    "\n\n\n\n                   Plik o nazwie \"%s\" już istnieje!!!\a\n"_cp852,
                    name);
                platform::wait_for_key();
                return true;
            }
            registered = file->append(appended_line(catalogue, path));
        }
    }
    tidy_catalogue(4);
    if (!registered) report_catalogue_failure("BŁĄD nr.1"_cp852);
    return false;
}

bool dodaj_case4(char* path, bool remove) {
    std::memset(path, 0, path_buffer_size);
    const auto catalogue = platform::read_file(catalogue_file);
    if (!catalogue) {
        report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA\n"_cp852);
        return false;
    }
    const auto lines = catalogue_lines(*catalogue);
    list_catalogue(lines);
    platform::print(remove ? "\nUsuń słownik nr >> "_cp852 : "\nDodaj do słownika nr >> "_cp852);

    char typed[10] = {};
    if (Duza_litera(typed, sizeof typed, false, 0, true, false, false) == 0) return false;
    unsigned number = 0;
    if (std::sscanf(typed, "%u", &number) != 1) number = 0;
    const CatalogueLine* chosen = numbered_line(lines, number, path_buffer_size);
    if (chosen == nullptr) {
        platform::print("\n");
        center("TAKI INDEX NIE ISTNIEJE!!!");
        platform::wait_for_key();
        return false;
    }
    tidy_catalogue(10);

    if (remove) {
        std::string rest = catalogue->substr(0, chosen->start);
        rest += std::string_view(*catalogue).substr(chosen->end);
        if (!platform::replace_file(catalogue_file, rest)) {
            report_catalogue_failure("NIE STWORZYŁ \bEŚ ŻADNEGO SŁOWNIKA \t"_cp852);
            return false;
        }
        tidy_catalogue(10);
    }
    copy_text(path, path_buffer_size, chosen->text);
    return true;
}
