/*
 * Turns the reasons an answer or a device id could not be stored into Polish text in code page
 * 852. One function only returns the text and leaves printing to its caller, while the other draws
 * a whole screen and blocks until a key is pressed. Both name the log through own_log_path().
 */
#include "learning/save_notices.hpp"

#include "console/center.hpp"
#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/device.hpp"

namespace learning {

std::string why_unsaved(SaveOutcome outcome, std::int64_t now) {
    switch (outcome) {
        case SaveOutcome::busy:
            return "Dziennik nauki jest zajęty przez inną kopię programu."_cp852;
        case SaveOutcome::link:
            return own_log_path() +
                   " jest dowiązaniem, a nie plikiem: nic nie zostało do niego dopisane."_cp852;
        // Only a time below zero is explained: now = -1 gives the clock sentence, now = 0 an empty
        // string, for which say_unsaved prints just its headline.
        case SaveOutcome::unstorable:
            if (now < 0)
                return "Zegar systemu wskazuje czas sprzed 1970 roku lub po 2262 roku."_cp852;
            return std::string();
        case SaveOutcome::saved:
        case SaveOutcome::failed:
            return std::string();
    }
    // Reached only by a value that no case names.
    return std::string();
}

void report_own_device_id() {
    const platform::DeviceId& device = platform::this_device();
    std::string why;
    // Converted before the switch because two of the reasons name the file, and the screen text is
    // in code page 852.
    const std::string file = platform::cp852_from_utf8(device.file);
    switch (device.source) {
        case platform::DeviceIdSource::kept:
            // Leaves before the screen is cleared, so a kept id shows nothing and waits for no
            // key.
            return;
        case platform::DeviceIdSource::no_state_folder:
            why =
                "Nie ustawiono folderu stanu programu (HOME, XDG_STATE_HOME, LOCALAPPDATA)."_cp852;
            break;
        case platform::DeviceIdSource::not_a_file:
            why = file + " nie jest zwykłym plikiem (albo jego folder folderem)."_cp852;
            break;
        case platform::DeviceIdSource::not_written:
            why = "Nie można zapisać "_cp852 + file + " (pełny dysk albo brak uprawnień)."_cp852;
            break;
    }
    platform::clear_screen();
    platform::print("\n\n\n\n\n\n\n\n");
    platform::set_colour(platform::Colour::red);
    const std::string lines[] = {"NIE MOŻNA ZACHOWAĆ IDENTYFIKATORA URZĄDZENIA"_cp852, why,
                                 "Odpowiedzi tej sesji trafią do "_cp852 + own_log_path() + "."};
    for (const std::string& line : lines) {
        center(line.c_str());
        platform::print("\n\n");
    }
    // The key wait comes before the colour is reset, so the notice stays red while it is read.
    platform::wait_for_key();
    platform::set_colour(platform::Colour::normal);
}

}  // namespace learning
