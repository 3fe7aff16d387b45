/*
 * Puts a message and a key wait around the silent loading and saving of the settings, so a caller
 * gets only success or failure, after the user has been told.
 */
#include "settings/settings.hpp"

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/files.hpp"
#include "storage/file_names.hpp"

bool Wczytaj_ustawienia(Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (load_settings(settings, error)) return true;
    platform::print("\n\n\n\n\n\n\n\n\n");
    center("Plik z ustawieniami jest uszkodzony lub nie istnieje...\n");
    platform::wait_for_key();
    // Reached for a missing file as well as a damaged one.
    platform::delete_file(settings_file);
    platform::clear_screen();
    return false;
}

bool Zapisz_ustawienia(const Settings& settings) {
    platform::FileError error = platform::FileError::none;
    if (save_settings(settings, error)) return true;
    // Nothing here clears the screen afterwards, unlike a failed load; after CTRL+S the options
    // loop does it.
    platform::print("Plik z ustawieniami jest uszkodzony\n");
    platform::wait_for_key();
    return false;
}
