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
#include "storage/entry_walk.hpp"
#include "storage/kopie_bak.hpp"

namespace {

// True when the walk over the dictionary's entries meets a record from `start` to `end`.
// A range taken before the file changed fails here, so it never cuts a file apart.
bool holds_entry(const char* path, std::uint64_t start, std::uint64_t end) {
    std::optional<platform::File> file = platform::File::open(path, platform::File::Mode::read);
    if (!file) return false;
    EntryWalk walk(*file);
    EntryView entry;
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
    if (!holds_entry(path, start, end)) return false;
    // The file is written anew around the cut, streamed: memory stays the same for any size.
    if (!platform::replace_file_range(path, start, end, record)) {
        show_critical_error("BŁĄD KRYTYCZNY nr.2\n"_cp852);
        return false;
    }
    return true;
}
