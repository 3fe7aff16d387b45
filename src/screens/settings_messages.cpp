// "Plik z ustawieniami jest uszkodzony": the messages of the settings file, at start-up and
// when the options are saved (key 4 of the main menu).
#include "screens/settings_messages.hpp"

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "storage/file_names.hpp"

bool load_settings_or_report(Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (load_settings(settings, error)) return true;
    platform::print("\n\n\n\n\n\n\n\n\n");
    center("Plik z ustawieniami jest uszkodzony lub nie istnieje...\n");
    platform::wait_for_key();
    platform::delete_file(settings_file);
    platform::clear_screen();
    return false;
}

bool save_settings_or_report(const Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (save_settings(settings, error)) return true;
    platform::print("Plik z ustawieniami jest uszkodzony\n");
    platform::wait_for_key();
    return false;
}
