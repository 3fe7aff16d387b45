// Files on POSIX systems: where a path leads (links followed, but never out of the path's
// folder), opens that never block on a FIFO or a device, the descriptor operations that
// File is built on, and the plain operations on names.
#include "platform/posix/open_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/cp852.hpp"
#include "platform/descriptors.hpp"
#include "platform/replace_steps.hpp"

namespace platform {

// A negative number means nothing is owned, as after release(), so the destructor then closes
// nothing.
Descriptor::~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

namespace {

// An open folder, closed on every path out.
struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

// The file a path finally names, following symbolic links (a dangling link names the file
// it would point to). Gives up after as many links as the system allows.
std::string resolve_links(std::string path) {
    // The cap of 40 ends a circle of links. The path returned then still names a link, which
    // open_regular refuses through O_NOFOLLOW.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        // A name that does not exist fails lstat and is returned as it stands, so a file yet to be
        // created and the end of a dangling link both come out here.
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0) return path;
        // readlink writes no terminating zero, so the string is built from the returned length.
        std::string next(target, static_cast<std::size_t>(length));
        // A relative link counts from the folder that holds the link, not from the working folder:
        // "d/a" pointing to "b" becomes "d/b".
        if (next[0] != '/') {
            const auto slash = path.rfind('/');
            if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return path;
}

std::optional<std::string> real_folder(const std::string& folder) {
    // Given a null buffer, realpath allocates the result with malloc, hence the deleter is free.
    // It fails if the folder does not exist.
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

// Opening a FIFO for writing only, without blocking, gives ENXIO when it has no reader, so that
// code counts as not_regular. Codes not listed, such as ELOOP, become failed.
FileError error_of(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileError::missing;
        case EEXIST:
            return FileError::exists;
        case EISDIR:
        case ENXIO:
        case ENODEV:
            return FileError::not_regular;
        case EACCES:
        case EPERM:
        case EROFS:
            return FileError::denied;
        default:
            return FileError::failed;
    }
}

// Reads errno, so it must come right after the failed call, before another call can change it.
FileError last_error() {
    return error_of(errno);
}

// "a/b/c" gives "a/b", "/c" gives "/", and a bare "c" gives ".", so the result is never empty for
// these forms and can go to realpath.
std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> target_of(std::string_view path, FileError& error) {
    const std::string native = native_path(path);
    std::string target = resolve_links(native);
    const auto slash = native.rfind('/');
    // The folders are compared for a relative path with a folder part. The test for empty comes
    // first because native[0] is read next.
    if (!native.empty() && native[0] != '/' && slash != std::string::npos) {
        const auto folder = real_folder(native.substr(0, slash));
        const auto reached = real_folder(folder_of(target));
        if (!folder || !reached) {
            error = last_error();
            return std::nullopt;
        }
        // Both sides are real paths, so ".." and linked folders are already worked out. If "a/x"
        // links to "../c/x", the target is "a/../c/x" and its folder differs from that of "a": the
        // result is outside. A link into a subfolder of "a" is refused too, as the folders must be
        // equal.
        if (*folder != *reached) {
            error = FileError::outside;
            return std::nullopt;
        }
    }
    return target;
}

Descriptor open_regular(const std::string& target, int flags, FileError& error) {
    struct stat info {};
    // Checked before the open because merely opening a device can have effects. A failed stat is
    // passed over, since with O_CREAT the file may not exist yet.
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = FileError::not_regular;
        return Descriptor();
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO. Links were followed by target_of, so one
    // still found at the last name makes the open fail. The mode 0666, cut by the umask, matters
    // only with O_CREAT.
    Descriptor file(
        ::open(target.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid() || fstat(file.get(), &info) != 0) {
        error = last_error();
        return Descriptor();
    }
    // The name may have changed since the stat above; this asks the opened file itself.
    if (!S_ISREG(info.st_mode)) {
        error = FileError::not_regular;
        return Descriptor();
    }
    // O_NONBLOCK was needed for the open alone, so it is cleared while the other status flags,
    // such as O_APPEND, are kept.
    const int status = fcntl(file.get(), F_GETFL);
    if (status < 0 || fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
        error = last_error();
        return Descriptor();
    }
    return file;
}

// The time is joined into nanoseconds: 5 s and 20 ns give 5'000'000'020.
FileStamp stamp_of(const struct stat& info) {
    return FileStamp{
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)};
}

// ---------------------------------------------------------------- descriptors

bool write_descriptor(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        // A write may take only part: if 4 of 10 bytes go out, the loop goes on with the other 6.
        // On false, some bytes may already be written.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// pread leaves the file position alone. The result may be less than count, and 0 stands for the
// end of the file as well as for an error.
std::size_t read_descriptor_at(int descriptor, std::uint64_t offset, char* data,
                               std::size_t count) {
    ssize_t got;
    do {
        got = ::pread(descriptor, data, count, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool sync_descriptor(int descriptor) {
    return fsync(descriptor) == 0;
}

bool cut_descriptor(int descriptor, std::uint64_t size) {
    return ftruncate(descriptor, static_cast<off_t>(size)) == 0;
}

std::uint64_t descriptor_size(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool close_descriptor(int descriptor) {
    // A negative descriptor has nothing to close and counts as success.
    return descriptor < 0 || ::close(descriptor) == 0;
}

// ---------------------------------------------------------------- files and names

std::optional<File> open_file(std::string_view path, File::Mode mode, FileError& error) {
    // Reading does not create the file; both append modes do, and O_APPEND puts each write at the
    // current end.
    int flags = O_RDONLY;
    if (mode == File::Mode::append) flags = O_WRONLY | O_APPEND | O_CREAT;
    if (mode == File::Mode::read_append) flags = O_RDWR | O_APPEND | O_CREAT;
    const auto target = target_of(path, error);
    if (!target) return std::nullopt;
    Descriptor file = open_regular(*target, flags, error);
    if (!file.valid()) return std::nullopt;
    // release() hands the descriptor to File, so the local Descriptor does not close it on return.
    return File(file.release(), path);
}

FileStamp File::stamp() const {
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) return {};
    return stamp_of(info);
}

std::optional<FileStamp> file_stamp(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return stamp_of(info);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

// lstat looks at the name itself, so a dangling link counts as taken.
bool name_taken(std::string_view path) {
    struct stat info {};
    return lstat(native_path(path).c_str(), &info) == 0;
}

// Folders count as special here, links do not, and a missing name gives false.
bool is_special_file(std::string_view path) {
    struct stat info {};
    return lstat(native_path(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISLNK(info.st_mode);
}

bool remove_file(std::string_view path, FileError& error) {
    const std::string native = native_path(path);
    // unlink removes a link itself, not its target. The folder is synced only after the name is
    // gone, so false can also mean that only the sync failed.
    if (::unlink(native.c_str()) != 0 || !sync_folder_of(native)) {
        error = last_error();
        return false;
    }
    return true;
}

bool rename_file(std::string_view from, std::string_view to, FileError& error) {
    const std::string native_to = native_path(to);
    if (::rename(native_path(from).c_str(), native_to.c_str()) != 0 || !sync_folder_of(native_to)) {
        error = last_error();
        return false;
    }
    return true;
}

bool make_folder(std::string_view path) {
    return ::mkdir(native_path(path).c_str(), 0777) == 0 || errno == EEXIST;
}

bool is_link(std::string_view path) {
    struct stat info {};
    return lstat(native_path(path).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::vector<std::string> regular_files_in(std::string_view folder) {
    std::vector<std::string> names;
    const std::string native = native_path(folder);
    Folder directory(opendir(native.c_str()));
    if (!directory) return names;
    while (const dirent* item = readdir(directory.get())) {
        const std::string name = item->d_name;
        struct stat info {};
        // The lookup goes through the open folder, so no path has to be joined. Links are not
        // followed and so are left out.
        if (fstatat(dirfd(directory.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        std::string spelled = cp852_from_utf8(name);
        // Only a name that converts to CP852 and back to the same bytes is listed, so the caller
        // can reach the file by the spelling it gets.
        if (native_path(spelled) == name) names.push_back(std::move(spelled));
    }
    return names;
}

}  // namespace platform
