// The state folder on POSIX systems: where the XDG base directories put a program's state,
// made private to the user; its files read without following a link.
#include "platform/state_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/open_files.hpp"

namespace platform {
namespace {

// An environment variable that names an absolute path; nothing for anything else.
std::optional<std::string> absolute_path_from(const char* variable) {
    const char* value = std::getenv(variable);
    // An empty value fails the '/' test too, so it counts as unset.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return std::string(value);
}

// stat follows links, so a link to a folder counts as a folder.
bool is_folder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string file_in(const NativePath& folder, std::string_view name) {
    std::string path = folder;
    // Both "/a" and "/a/" with the name "b" give "/a/b".
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

}  // namespace

std::optional<NativePath> state_folder_path() {
    // A relative XDG_STATE_HOME is passed over and HOME is tried; HOME=/home/u gives
    // /home/u/.local/state/trelvik.
    if (auto state = absolute_path_from("XDG_STATE_HOME")) return *state + "/trelvik";
    if (auto home = absolute_path_from("HOME")) return *home + "/.local/state/trelvik";
    return std::nullopt;
}

// Every folder made here is the user's alone, as the XDG base directories ask.
bool make_state_folder(const NativePath& folder) {
    // A folder that already exists is taken as it is, its permissions unchanged.
    if (is_folder(folder)) return true;
    // The search starts at 1 to skip the root slash. For "/a/b/c" the loop makes "/a" and "/a/b",
    // and the mkdir after it makes "/a/b/c".
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string on_the_way = folder.substr(0, slash);
        // EEXIST is no failure, since another process may make the folder between the look and the
        // mkdir. If something other than a folder has the name, a later step fails.
        if (!is_folder(on_the_way) && ::mkdir(on_the_way.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    return is_folder(folder);
}

StateFile read_state_file(const NativePath& folder, std::string_view name, std::size_t limit) {
    StateFile found;
    // O_NOFOLLOW refuses a link as the last part of the path, though not in the folders before it.
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG check then refuses.
    const Descriptor file(::open(file_in(folder, name).c_str(),
                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        found.kind = errno == ENOENT ? StateFile::Kind::missing : StateFile::Kind::refused;
        return found;
    }
    struct stat info {};
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        found.kind = StateFile::Kind::refused;
        return found;
    }
    // Room for the most that may be read, cut to the real size at the end. A longer file gives its
    // first `limit` bytes and still counts as regular.
    found.bytes.resize(limit);
    std::size_t got = 0;
    // One read may bring less than asked for, so reading goes on until the limit or the end of the
    // file (0 bytes).
    while (got < limit) {
        const ssize_t n = ::read(file.get(), found.bytes.data() + got, limit - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            found.kind = StateFile::Kind::refused;
            // A read that fails midway leaves no partial content for the caller.
            found.bytes.clear();
            return found;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    found.bytes.resize(got);
    found.kind = StateFile::Kind::regular;
    return found;
}

bool write_state_file(const NativePath& folder, std::string_view name, std::string_view bytes,
                      bool replace) {
    const std::string target = file_in(folder, name);
    FileError error = FileError::none;
    // Mode 0600 keeps the file to the user alone. The cause in `error` goes no further; the caller
    // learns only whether the write succeeded.
    return write_whole_native_file(target, target, 0600, bytes, replace, error);
}

bool remove_state_file(const NativePath& folder, std::string_view name) {
    const std::string target = file_in(folder, name);
    // The folder is synced only after a successful unlink. False can therefore mean that the file
    // is gone but the sync failed, or that there was no such file.
    return ::unlink(target.c_str()) == 0 && sync_folder_of(target);
}

// Tells whether something other than a folder stands at the path or on the way to it: with a plain
// file at "/a", "/a/b" is taken. Parts that do not exist are passed over.
bool state_folder_taken(const NativePath& folder) {
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string on_the_way = folder.substr(0, slash);
        struct stat info {};
        if (stat(on_the_way.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) return true;
        // The test for the last slash comes after the check, because substr with npos gives the
        // whole path, which must be looked at too.
        if (slash == std::string::npos) return false;
    }
}

std::string shown_path(const NativePath& path) {
    return path;
}

}  // namespace platform
