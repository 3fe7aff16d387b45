#include "maintenance/edytuj.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "console/buffers.hpp"
#include "console/center.hpp"
#include "maintenance/entry_input.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/kopie_bak.hpp"

namespace {

// True when the walk over the dictionary's entries meets a record from `start` to `end`.
// A range taken before the file changed fails here, so it never cuts a file apart.
bool holds_entry(platform::File& file, std::uint64_t start, std::uint64_t end) {
    file.seek(first_entry_offset);
    Wpis entry;
    while (read_entry(file, entry) == EntryRead::entry && entry.start <= start) {
        if (entry.start == start) return entry.end == end;
    }
    return false;
}

// The dictionary's content with the bytes from `start` to `end` replaced by `record`; nothing
// when the file does not open, cannot be read whole, or has no entry at that range.
std::optional<std::string> rewritten(const char* path, std::uint64_t start, std::uint64_t end,
                                     const std::string& record) {
    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file || !holds_entry(*file, start, end)) return std::nullopt;
    std::string content(fsize(*file), '\0');
    if (file->read_at(0, content.data(), content.size()) != content.size()) return std::nullopt;
    return content.replace(start, end - start, record);
}

void show_critical_error(const char* message) {
    platform::clear_screen();
    platform::set_colour(platform::Colour::red);
    platform::print("\n");
    center(message);
    platform::print(
        "\n\n\nSpróśuj przywróÖić słownik z ostatniej \n"
        "kopii znajdująÖej się w folderze BAK"_cp852);
    platform::wait_for_key();
    platform::set_colour(platform::Colour::normal);
}

}  // namespace

bool edytuj(unsigned long start, unsigned long end, char* path, bool usun) {
    std::string record;
    if (!usun) {
        if (!type_entry()) return false;
        record = entry_record(cr1, cr2);
        // The copy in BAK holds the dictionary with the old entry, whatever option Kopie says.
        rplc(path, '/', '\\');
        platform::make_folder("BAK");
        platform::clear_screen();
        KopieBAK(path, true);
    }
    const std::optional<std::string> content = rewritten(path, start, end, record);
    if (!content) return false;
    if (!platform::replace_file(path, *content)) {
        show_critical_error("BŁĄD KRYTYCZNY nr.2\n"_cp852);
        return false;
    }
    return true;
}
