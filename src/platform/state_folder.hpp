// The state folder's operations that each system does its own way
// (platform/posix/state_folder.cpp, platform/windows/state_folder.cpp); what is kept there,
// and the rules of its files, are in platform/device.cpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/replace_steps.hpp"

namespace platform {

// The on-disk path of the state folder as the environment names it; nothing when it names
// none (no absolute XDG_STATE_HOME or HOME; no absolute LOCALAPPDATA).
std::optional<NativePath> state_folder_path();

// Makes `folder` and the missing folders on its way (0700 on POSIX systems); true when it is
// a folder afterwards.
bool make_state_folder(const NativePath& folder);

// What a state file's name was found to hold.
struct StateFile {
    enum class Kind {
        missing,  // nothing has that name
        regular,  // a regular file: `bytes` holds its start
        refused,  // a link, a folder or anything but a regular file, or a file that can't be read
    };
    Kind kind = Kind::missing;
    std::string bytes;
};

// Reads the first `limit` bytes of the file `name` in `folder` without following a link or
// waiting on a device or a FIFO.
StateFile read_state_file(const NativePath& folder, std::string_view name, std::size_t limit);

// Writes `bytes` as the whole file `name` in `folder` by the replace protocol: over the file
// there when `replace` is set, else only where nothing has that name.
bool write_state_file(const NativePath& folder, std::string_view name, std::string_view bytes,
                      bool replace);

// Deletes the name `name` in `folder` (not what a link there points to) and syncs the folder.
bool remove_state_file(const NativePath& folder, std::string_view name);

// Whether `folder`, or a folder on its way, is taken by something that is no folder (a file,
// or a link where nothing may be made), so that the folder cannot be made until that is moved.
bool state_folder_taken(const NativePath& folder);

// An on-disk path as the user reads it: UTF-8.
std::string shown_path(const NativePath& path);

}  // namespace platform
