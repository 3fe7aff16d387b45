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
#include "storage/file_names.hpp"
#include "storage/kopie_bak.hpp"
#include "storage/paths.hpp"

namespace {

// True when the bytes from `start` to `end` are one well-formed entry that begins where an
// entry of the dictionary begins, so that cutting them out never cuts the file apart. Given the
// stamp of the file as a walk over its entries met that range (`walked`), the file must be
// unchanged since, which keeps the place proven, and only the entry's own bytes are read;
// without one the entries are walked from the first.
bool holds_entry(std::string_view path, std::uint64_t start, std::uint64_t end,
                 const std::optional<platform::FileStamp>& walked) {
    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return false;
    if (walked) {
        if (file->stamp() != *walked || start < first_entry_offset) return false;
        file->seek(start);
        Wpis entry;
        return read_entry(*file, entry) == EntryRead::entry && entry.end == end;
    }
    EntryWalk walk(*file);
    ParsedRecord entry;
    while (walk.next(entry) == EntryRead::entry && entry.start <= start) {
        if (entry.start == start) return entry.end == end;
    }
    return false;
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

bool edytuj(unsigned long start, unsigned long end, char* path, bool usun,
            const std::optional<platform::FileStamp>& walked) {
    // The caller's buffer holds the file form, or the command form an earlier modification
    // left in it.
    const std::string file = file_form(path);
    std::string record;
    if (!usun) {
        if (!type_entry()) return false;
        record = entry_record(cr1, cr2);
        rplc(path, '/', '\\');
        platform::make_folder(backup_folder);
        platform::clear_screen();
        // The copy in BAK holds the dictionary with the old entry, whatever option Kopie says.
        platform::FileError error = platform::FileError::none;
        show_backup(path, back_up_dictionary(file, error));
    }
    // The file is written anew around the cut, streamed: memory stays the same for any size.
    bool rewritten = false;
    if (holds_entry(file, start, end, walked)) {
        rewritten = platform::replace_file_range(file, start, end, record, walked);
        if (!rewritten) show_critical_error("BŁĄD KRYTYCZNY nr.2\n"_cp852);
    }
    return rewritten;
}
