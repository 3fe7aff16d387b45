// The change of the entry chosen on "Edytuj wpis ze słownika" or "Usuń wpis ze słownika" (keys
// 8 and 9 of the dictionary menu): the new entry asked for, the outcome shown.
#include "screens/entry_change.hpp"

#include <optional>
#include <string>

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/files.hpp"
#include "screens/backup_reports.hpp"
#include "screens/entry_input.hpp"
#include "storage/dictionary_file.hpp"
#include "storage/dictionary_writes.hpp"
#include "storage/file_names.hpp"
#include "storage/paths.hpp"

namespace {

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

bool change_chosen_entry(const WalkedEntry& chosen, std::string_view path, EntryAction action) {
    const bool removal = action == EntryAction::remove;
    const std::string file(path);
    std::string record;
    std::optional<Backup> backup;
    if (!removal) {
        const std::optional<TypedEntry> entry = type_entry();
        if (!entry) return false;
        record = entry_record(entry->polish, entry->english);
        platform::clear_screen();
    }
    // The file is written anew around the cut, streamed: memory stays the same for any size.
    // The copy in BAK holds the dictionary with the old entry, whatever the settings say; it
    // is shown once the lock is let go, so that no key is waited for while it is held.
    const EntryChange outcome = change_entry(file, chosen, record, removal ? nullptr : &backup);
    if (backup) show_backup(command_form(path).c_str(), *backup);
    switch (outcome) {
        case EntryChange::made:
            return true;
        case EntryChange::busy:
        case EntryChange::not_locked:
            show_red_message("SŁOWNIK JEST ZAJĘTY - SPRÓBUJ PONOWNIE"_cp852);
            return false;
        case EntryChange::gone:
            show_red_message(
                removal ? "SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ USUNIĘTY"_cp852
                        : "SŁOWNIK ZMIENIŁ SIĘ W MIĘDZYCZASIE - WPIS NIE ZOSTAŁ ZMIENIONY"_cp852);
            return false;
        case EntryChange::failed:
            show_critical_error("BŁĄD KRYTYCZNY nr.2\n"_cp852);
            return false;
    }
    return false;
}
