// This device: the id that names its review log (Nauka/<id>.log), and the count of answers
// that could not be saved there.
//
// Both are kept on the machine, outside the working folder, in the program's state folder:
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

namespace platform {

// This device's id: 1 to 64 characters of [a-z0-9-]. Made once, 16 hexadecimal digits at
// random, and kept in the state folder's file "device"; when no state folder can be read or
// written, made from the host and user names (fallback_device_id). The same for every call
// of a run.
std::string device_id();

// Adds one to the count of unsaved answers; false when it could not be counted either.
bool count_unsaved_answer();
// The count of unsaved answers: 0 when there is none, or the file is unreadable or garbage.
std::uint64_t unsaved_answers();
// Sets the count to 0; false when the count could not be removed.
bool clear_unsaved_answers();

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

// The id made from the host name and the user name (UTF-8): each lower-cased, every
// character outside [a-z0-9] turned into '-', joined by '-' ("host-user"), an empty one left
// out, cut to 64 characters; "device" when that gives no valid id.
std::string fallback_device_id(std::string_view host, std::string_view user);

// The count an unsaved-answers file holds: one decimal number, optionally followed by one
// line end; nothing for anything else.
std::optional<std::uint64_t> unsaved_count_in(std::string_view content);

}  // namespace platform
