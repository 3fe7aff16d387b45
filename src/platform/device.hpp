// This device: the id that names its review log (Nauka/<id>.log), the count of answers that
// could not be saved there, and how its learner wants words spoken.
//
// All are kept on the machine, outside the working folder, in the program's state folder:
// $XDG_STATE_HOME/trelvik (when XDG_STATE_HOME is absolute), else $HOME/.local/state/trelvik
// on POSIX systems; %LOCALAPPDATA%\Trelvik on Windows. A file synchroniser that copies the
// working folder to another machine never copies them, so two machines never write the same
// log. Files there are untrusted: each is read only when it is a regular file (a link is not
// followed), is written whole (a temporary file beside it, synced, renamed), and is replaced
// when it holds anything but what it should.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/speech.hpp"

namespace platform {

// Where this run's device id comes from.
enum class DeviceIdSource {
    kept,             // the state folder's file "device": read there, or made and written there
    no_state_folder,  // the environment names no state folder: an id of this run's own
    not_a_file,       // something that is no regular file (a link, a folder, a FIFO) has the
                      // name of the id's file or of the state folder: an id of this run's own
    not_written,      // the state folder or the id's file could not be made, read or written
                      // (a full disk, no permission): an id of this run's own
};

struct DeviceId {
    std::string id;
    DeviceIdSource source = DeviceIdSource::kept;
    std::string file;  // the id's file as the system names it (UTF-8); empty without a folder
};

// This device's id: 1 to 64 characters of [a-z0-9-]. Made once, 16 hexadecimal digits at
// random, and kept in the state folder's file "device". When it cannot be kept there, the run
// makes an id of its own the same way: its answers go to a log of their own, which merges
// with the others like any log, so no answer is lost, and no two machines ever share an id
// (names of hosts and users are not unique enough for that). The same for every call of a
// run.
const DeviceId& this_device();
std::string device_id();

// Adds one to the count of unsaved answers; false when it could not be counted either.
bool count_unsaved_answer();
// The count of unsaved answers: 0 when there is none, or the file is unreadable or garbage.
std::uint64_t unsaved_answers();
// Sets the count to 0; false when the count could not be removed.
bool clear_unsaved_answers();

// How `learn` speaks on this machine, kept in the state folder's file "sound":
//     sound on
//     voice en-gb
// (sound on or off; voice en-gb or en-us), each line ended by "\n" or "\r\n".
struct SoundSetting {
    bool sound = true;  // words are said wherever a voice and a sound device exist
    Voice english = Voice::english_british;

    bool operator==(const SoundSetting&) const = default;
};

// The kept setting; the defaults when there is none, when something that is no regular file
// has its name, or when the file holds anything but a setting.
SoundSetting kept_sound_setting();

// Keeps `setting` for later sessions, written whole; false when it could not be (no state
// folder, a link or a folder at the file's name, a full disk).
bool keep_sound_setting(const SoundSetting& setting);

// Removes what an interrupted write left in the state folder (a temporary file nobody holds);
// for the start of the program. Makes nothing; a missing folder is left missing.
void tidy_state_folder();

// For tests: forgets the id of this run, so that the next device_id() reads the state
// folder again.
void forget_device_id();

// ---------------------------------------------------------------- the rules, for tests

// The id a device file holds: exactly one id (1 to 64 characters of [a-z0-9-], not a name
// Windows takes for a device such as "con" or "nul"), optionally followed by one line end;
// nothing for anything else.
std::optional<std::string> device_id_in(std::string_view content);

// The count an unsaved-answers file holds: one decimal number, optionally followed by one
// line end; nothing for anything else.
std::optional<std::uint64_t> unsaved_count_in(std::string_view content);

// The setting a sound file holds: exactly the two lines above; nothing for anything else.
std::optional<SoundSetting> sound_setting_in(std::string_view content);

}  // namespace platform
