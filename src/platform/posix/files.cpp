#include "platform/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>

#include "platform/console.hpp"
#include "platform/cp852.hpp"
#include "platform/descriptors.hpp"
#include "platform/posix/background_close.hpp"
#include "platform/write_steps.hpp"

namespace platform {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;

// Closes a descriptor on every path out of a function.
class Descriptor {
  public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int descriptor = std::exchange(descriptor_, -1);
        return descriptor < 0 || ::close(descriptor) == 0;
    }
    void reset() { close(); }
    int release() { return std::exchange(descriptor_, -1); }

  private:
    int descriptor_;
};

// An open folder, closed on every path out.
struct FolderCloser {
    void operator()(DIR* folder) const { closedir(folder); }
};
using Folder = std::unique_ptr<DIR, FolderCloser>;

std::string folder_of(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names, following symbolic links (a dangling link names the file
// it would point to). Gives up after as many links as the system allows.
std::string resolve_links(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target - 1);
        if (length <= 0) return path;
        std::string next(target, static_cast<std::size_t>(length));
        if (next[0] != '/') {
            const auto slash = path.rfind('/');
            if (slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        }
        path = next;
    }
    return path;
}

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

// Fails with the cause that errno gives.
bool fail(FileError& error) {
    error = error_of(errno);
    return false;
}

bool fail(FileError& error, FileError cause) {
    error = cause;
    return false;
}

std::optional<std::string> real_folder(const std::string& folder) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

// The on-disk file that `path` leads to, its links followed. A relative path with a folder
// part must lead to a file directly in that folder.
std::optional<std::string> target_of(std::string_view path, FileError& error) {
    const std::string native = native_path(path);
    std::string target = resolve_links(native);
    const auto slash = native.rfind('/');
    if (!native.empty() && native[0] != '/' && slash != std::string::npos) {
        const auto folder = real_folder(native.substr(0, slash));
        const auto reached = real_folder(folder_of(target));
        if (!folder || !reached) {
            fail(error);
            return std::nullopt;
        }
        if (*folder != *reached) {
            fail(error, FileError::outside);
            return std::nullopt;
        }
    }
    return target;
}

// Opens the on-disk `target` (its links already followed) when it is a regular file, without
// blocking on what it turns out to be; the descriptor is blocking again when given back.
Descriptor open_regular(const std::string& target, int flags, FileError& error) {
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        fail(error, FileError::not_regular);
        return Descriptor();
    }
    Descriptor file(
        ::open(target.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file.valid()) {
        fail(error);
        return Descriptor();
    }
    if (fstat(file.get(), &info) != 0) {
        fail(error);
        return Descriptor();
    }
    if (!S_ISREG(info.st_mode)) {
        fail(error, FileError::not_regular);
        return Descriptor();
    }
    const int status = fcntl(file.get(), F_GETFL);
    if (status < 0 || fcntl(file.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
        fail(error);
        return Descriptor();
    }
    return file;
}

mode_t permissions_for_new_file() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A temporary file's name: a dot, the stem, a dot and six random characters.
constexpr std::size_t name_limit = 255;
constexpr std::size_t temporary_added = std::string_view("..XXXXXX").size();
constexpr std::size_t random_characters = 6;

// The part of a file's name that its temporary file's name repeats, cut so that the temporary
// name fits the file system even when the file's own name is nearly as long as a name may
// be. Never cuts a UTF-8 character in two.
std::string temporary_stem(const std::string& name) {
    std::size_t length = std::min(name.size(), name_limit - temporary_added);
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u) {
        --length;
    }
    return name.substr(0, length);
}

// The stem of a temporary file's name, or nothing when the name is not one.
std::optional<std::string_view> stem_of_temporary(std::string_view name) {
    if (name.size() < temporary_added + 1 || name.front() != '.') return std::nullopt;
    const std::string_view random = name.substr(name.size() - random_characters);
    if (name[name.size() - random_characters - 1] != '.') return std::nullopt;
    for (const char c : random) {
        const bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) return std::nullopt;
    }
    return name.substr(1, name.size() - temporary_added);
}

// Removes a temporary file unless the write it belongs to succeeded.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    std::string path_;
    bool kept_ = false;
};

// Makes a temporary file for `target` in its folder and locks it, so that no start-up sweep
// takes it while it is written. A file swept between its making and its lock is made anew.
Descriptor make_temporary(const std::string& target, std::string& name) {
    const std::string folder = folder_of(target);
    const auto slash = target.rfind('/');
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 10; ++attempt) {
        name = folder + "/." + temporary_stem(file) + ".XXXXXX";
        Descriptor temporary(mkostemp(name.data(), O_CLOEXEC));
        if (!temporary.valid()) return temporary;
        struct stat info {};
        if (flock(temporary.get(), LOCK_EX) == 0 && fstat(temporary.get(), &info) == 0 &&
            info.st_nlink > 0) {
            return temporary;
        }
    }
    errno = EAGAIN;
    return Descriptor();
}

// A hold on the file at `path` while a rename puts another in its place, so that the old
// one is freed when the hold goes, on the closing thread, and not by the rename: on disks
// that discard freed blocks at once that takes as long as writing the file did, and a folder
// sync that met it would wait for it. Declared before the sync, it goes after it.
class HoldUntilDone {
  public:
    explicit HoldUntilDone(const std::string& path)
        : held_(path.empty() ? -1 : ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)) {}
    ~HoldUntilDone() {
        if (held_.valid()) close_in_background(held_.release());
    }
    HoldUntilDone(const HoldUntilDone&) = delete;
    HoldUntilDone& operator=(const HoldUntilDone&) = delete;

  private:
    Descriptor held_;
};

bool sync_folder(const std::string& folder) {
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return directory.valid() && fsync(directory.get()) == 0;
}

// Puts the written temporary file in place of `target`, or beside no file of that name when
// `replace` is false.
bool publish(const std::string& temporary, const std::string& target, bool replace) {
    if (replace) return ::rename(temporary.c_str(), target.c_str()) == 0;
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link also refuses to replace.
    if (::link(temporary.c_str(), target.c_str()) != 0) return false;
    ::unlink(temporary.c_str());
    return true;
}

// Writes a new file for `target` with `write` into a locked temporary file beside it, with
// `mode` as its permission bits; every step checked; then puts it in place and syncs the
// folder. On a failure before the file is in place the temporary file is removed and the
// old file stays. `path` is the name the fault hook is told.
bool write_whole_file(std::string_view path, const std::string& target, mode_t mode,
                      const std::function<bool(int)>& write, bool replace, FileError& error) {
    if (!step_allowed(WriteStep::create_temporary, path)) return fail(error, FileError::failed);
    std::string name;
    Descriptor file = make_temporary(target, name);
    if (!file.valid()) return fail(error);
    TemporaryFile temporary(name);
    // The lock lives on in this second descriptor until the file has its real name.
    const Descriptor lock(dup(file.get()));
    if (!lock.valid() || fchmod(file.get(), mode) != 0) return fail(error);

    if (!step_allowed(WriteStep::write_temporary, path)) return fail(error, FileError::failed);
    if (!write(file.get())) return fail(error);
    if (!step_allowed(WriteStep::sync_temporary, path)) return fail(error, FileError::failed);
    if (fsync(file.get()) != 0) return fail(error);
    if (!step_allowed(WriteStep::close_temporary, path)) return fail(error, FileError::failed);
    if (!file.close()) return fail(error);
    if (!step_allowed(WriteStep::rename, path)) return fail(error, FileError::failed);
    const HoldUntilDone replaced(replace ? target : std::string());
    if (!publish(temporary.path(), target, replace)) return fail(error);
    temporary.keep();

    // The file is in place; syncing the folder makes that survive a power cut. A new file
    // whose folder cannot be synced is taken back, so that a failure leaves nothing made.
    if (!step_allowed(WriteStep::sync_folder, path)) {
        fail(error, FileError::failed);
    } else if (sync_folder(folder_of(target))) {
        return true;
    } else {
        fail(error);
    }
    if (!replace) ::unlink(target.c_str());
    return false;
}

// What a replaced or copied file is written to: the file `path` leads to, which must be a
// regular file when it exists.
std::optional<std::string> replaceable_target(std::string_view path, FileError& error) {
    auto target = target_of(path, error);
    if (!target) return std::nullopt;
    struct stat info {};
    if (lstat(target->c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        fail(error, FileError::not_regular);
        return std::nullopt;
    }
    return target;
}

// The stamp of the file that `info` describes.
FileStamp stamp_of(const struct stat& info) {
    return FileStamp{
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)};
}

// Copies go in steps of this size, and after each the disk is set to writing what the step
// copied, so that the sync that ends a whole-file write waits only for the last steps rather
// than for the whole file to start going out.
constexpr std::uint64_t copy_step = std::uint64_t{1} << 20;

// Starts writing out the pages of `file` that are waiting, without waiting for them; the
// fsync that follows still decides what is on disk. A system that refuses changes nothing.
void start_writeback(int file) {
    [[maybe_unused]] const int started = sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Copies `count` bytes from `from` at `offset` to the position of `to` through a buffer.
bool copy_by_reading(int from, int to, std::uint64_t offset, std::uint64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size)));
    std::uint64_t since_writeback = 0;
    while (count > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // the file ended early
        const auto taken = static_cast<std::size_t>(got);
        if (!write_descriptor(to, std::string_view(buffer.data(), taken))) return false;
        offset += taken;
        count -= taken;
        if ((since_writeback += taken) >= copy_step) {
            start_writeback(to);
            since_writeback = 0;
        }
    }
    return true;
}

// Copies `count` bytes from `from` at `offset` to the position of `to`, in the kernel where
// the file systems allow it, else through a small buffer: the memory used never depends on
// the file's size.
bool copy_range(int from, int to, std::uint64_t offset, std::uint64_t count) {
    while (count > 0) {
        auto in = static_cast<off_t>(offset);
        const ssize_t copied = copy_file_range(
            from, &in, to, nullptr, static_cast<std::size_t>(std::min(count, copy_step)), 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EINVAL || errno == EBADF)) {
            return copy_by_reading(from, to, offset, count);
        }
        if (copied <= 0) return false;  // a failure, or the file ended early
        offset += static_cast<std::uint64_t>(copied);
        count -= static_cast<std::uint64_t>(copied);
        start_writeback(to);
    }
    return true;
}

}  // namespace

bool write_descriptor(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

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

void cut_descriptor(int descriptor, std::uint64_t size) {
    [[maybe_unused]] const int cut = ftruncate(descriptor, static_cast<off_t>(size));
}

std::uint64_t descriptor_size(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void close_descriptor(int descriptor) {
    ::close(descriptor);
}

std::optional<File> open_file(std::string_view path, File::Mode mode, FileError& error) {
    int flags = O_RDONLY;
    if (mode == File::Mode::append) flags = O_WRONLY | O_APPEND | O_CREAT;
    if (mode == File::Mode::read_append) flags = O_RDWR | O_APPEND | O_CREAT;
    const auto target = target_of(path, error);
    if (!target) return std::nullopt;
    Descriptor file = open_regular(*target, flags, error);
    if (!file.valid()) return std::nullopt;
    return File(file.release(), path);
}

FileStamp File::stamp() const {
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) return {};
    return stamp_of(info);
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool name_taken(std::string_view path) {
    struct stat info {};
    return lstat(native_path(path).c_str(), &info) == 0;
}

bool is_special_file(std::string_view path) {
    struct stat info {};
    return lstat(native_path(path).c_str(), &info) == 0 && !S_ISREG(info.st_mode) &&
           !S_ISLNK(info.st_mode);
}

bool replace_file(std::string_view path, std::string_view bytes, FileError& error) {
    const auto target = replaceable_target(path, error);
    if (!target) return false;
    struct stat old {};
    const mode_t mode =
        stat(target->c_str(), &old) == 0 ? (old.st_mode & 07777) : permissions_for_new_file();
    return write_whole_file(
        path, *target, mode, [bytes](int file) { return write_descriptor(file, bytes); }, true,
        error);
}

bool copy_file(std::string_view from, std::string_view to, FileError& error) {
    const auto source_path = target_of(from, error);
    if (!source_path) return false;
    const Descriptor source = open_regular(*source_path, O_RDONLY, error);
    if (!source.valid()) return false;
    struct stat source_info {};
    if (fstat(source.get(), &source_info) != 0) return fail(error);
    const auto target = replaceable_target(to, error);
    if (!target) return false;
    const auto size = static_cast<std::uint64_t>(source_info.st_size);
    return write_whole_file(
        to, *target, source_info.st_mode & 0777,
        [&source, size](int file) { return copy_range(source.get(), file, 0, size); }, true, error);
}

bool create_file(std::string_view path, std::string_view bytes, FileError& error) {
    if (name_taken(path)) return fail(error, FileError::exists);
    const auto target = target_of(path, error);
    if (!target) return false;
    return write_whole_file(
        path, *target, permissions_for_new_file(),
        [bytes](int file) { return write_descriptor(file, bytes); }, false, error);
}

bool remove_file(std::string_view path, FileError& error) {
    const std::string native = native_path(path);
    if (::unlink(native.c_str()) != 0) return fail(error);
    if (!sync_folder(folder_of(native))) return fail(error);
    return true;
}

bool rename_file(std::string_view from, std::string_view to, FileError& error) {
    const std::string native_to = native_path(to);
    if (::rename(native_path(from).c_str(), native_to.c_str()) != 0) return fail(error);
    if (!sync_folder(folder_of(native_to))) return fail(error);
    return true;
}

bool make_folder(std::string_view path) {
    return ::mkdir(native_path(path).c_str(), 0777) == 0 || errno == EEXIST;
}

std::vector<std::string> regular_files_in(std::string_view folder) {
    std::vector<std::string> names;
    const std::string native = native_path(folder);
    Folder directory(opendir(native.c_str()));
    if (!directory) return names;
    while (const dirent* item = readdir(directory.get())) {
        const std::string name = item->d_name;
        struct stat info {};
        if (fstatat(dirfd(directory.get()), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            continue;
        }
        std::string spelled = cp852_from_utf8(name);
        if (native_path(spelled) == name) names.push_back(std::move(spelled));
    }
    return names;
}

void remove_leftover_temporaries(std::string_view folder,
                                 const std::function<bool(std::string_view stem)>& ours) {
    const std::string native = native_path(folder);
    Folder directory(opendir(native.c_str()));
    if (!directory) return;
    std::vector<std::string> leftovers;
    while (const dirent* item = readdir(directory.get())) {
        const std::string_view name = item->d_name;
        const auto stem = stem_of_temporary(name);
        if (stem && (ours(*stem) || stem->size() + 3 >= name_limit - temporary_added)) {
            leftovers.emplace_back(name);
        }
    }
    for (const std::string& name : leftovers) {
        const Descriptor file(openat(dirfd(directory.get()), name.c_str(),
                                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        // A writer holds its temporary file locked: only an abandoned one gives its lock.
        if (file.valid() && fstat(file.get(), &info) == 0 && S_ISREG(info.st_mode) &&
            flock(file.get(), LOCK_EX | LOCK_NB) == 0) {
            unlinkat(dirfd(directory.get()), name.c_str(), 0);
        }
    }
}

std::optional<FileStamp> file_stamp(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return stamp_of(info);
}

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes, const std::optional<FileStamp>& expected) {
    FileError error = FileError::none;
    const auto target = replaceable_target(path, error);
    if (!target) return false;
    Descriptor source = open_regular(*target, O_RDONLY, error);
    struct stat old {};
    if (!source.valid() || fstat(source.get(), &old) != 0) return false;
    if (expected && stamp_of(old) != *expected) return false;
    const auto size = static_cast<std::uint64_t>(old.st_size);
    if (cut_start > cut_end || cut_end > size) return false;
    const bool replaced = write_whole_file(
        path, *target, old.st_mode & 07777,
        [&](int file) {
            return copy_range(source.get(), file, 0, cut_start) && write_descriptor(file, bytes) &&
                   copy_range(source.get(), file, cut_end, size - cut_end);
        },
        true, error);
    // This may be the old file's last hold: it goes to the closing thread.
    close_in_background(source.release());
    return replaced;
}

// ---------------------------------------------------------------- kept versions

namespace {

// Gives `file` a second name: a temporary file's name beside `beside`, in `name`.
bool link_temporary(const std::string& file, const std::string& beside, std::string& name) {
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    const auto slash = beside.rfind('/');
    const std::string stem =
        temporary_stem(slash == std::string::npos ? beside : beside.substr(slash + 1));
    for (int attempt = 0; attempt < 10; ++attempt) {
        name = folder_of(beside) + "/." + stem + ".";
        for (std::size_t i = 0; i < random_characters; ++i) name += letters[pick(random)];
        if (::link(file.c_str(), name.c_str()) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

bool same_file(const struct stat& info, const FileStamp& stamp) {
    return static_cast<std::uint64_t>(info.st_ino) == stamp.inode &&
           static_cast<std::uint64_t>(info.st_dev) == stamp.device;
}

}  // namespace

std::optional<KeptVersion> KeptVersion::keep(std::string_view path, std::string_view backup,
                                             FileError& error) {
    const auto file = target_of(path, error);
    if (!file) return std::nullopt;
    Descriptor kept = open_regular(*file, O_RDONLY, error);
    struct stat info {};
    if (!kept.valid()) return std::nullopt;
    if (fstat(kept.get(), &info) != 0) {
        fail(error);
        return std::nullopt;
    }
    // The shared lock tells a start-up sweep that the second name is in use.
    if (flock(kept.get(), LOCK_SH) != 0) {
        fail(error, FileError::unsupported);
        return std::nullopt;
    }
    const auto target = replaceable_target(backup, error);
    if (!target) return std::nullopt;
    if (!step_allowed(WriteStep::create_temporary, backup)) {
        fail(error, FileError::failed);
        return std::nullopt;
    }
    std::string held;
    if (!link_temporary(*file, *target, held)) {
        const bool no_links = errno == EXDEV || errno == EPERM || errno == EMLINK ||
                              errno == EOPNOTSUPP || errno == ENOSYS;
        no_links ? fail(error, FileError::unsupported) : fail(error);
        return std::nullopt;
    }
    KeptVersion version;
    version.descriptor_ = kept.release();
    version.file_ = *file;
    version.held_ = std::move(held);
    version.backup_path_ = backup;
    version.backup_ = *target;
    version.stamp_ = stamp_of(info);
    // Between the open and the link the name may have passed to another file.
    struct stat linked {};
    if (lstat(version.held_.c_str(), &linked) != 0 || !same_file(linked, version.stamp_)) {
        fail(error, FileError::unsupported);
        return std::nullopt;
    }
    return version;
}

KeptVersion::~KeptVersion() {
    if (!held_.empty()) ::unlink(held_.c_str());
    // Without its second name an old version replaced since is freed by this close.
    if (descriptor_ >= 0) close_in_background(descriptor_);
}

bool KeptVersion::replaced() const {
    struct stat live {};
    return stat(file_.c_str(), &live) != 0 || !same_file(live, stamp_);
}

bool KeptVersion::publish(FileError& error) {
    if (held_.empty() || !replaced()) return fail(error, FileError::failed);
    if (!step_allowed(WriteStep::rename, backup_path_)) return fail(error, FileError::failed);
    const HoldUntilDone older(backup_);
    if (::rename(held_.c_str(), backup_.c_str()) != 0) return fail(error);
    held_.clear();
    if (!step_allowed(WriteStep::sync_folder, backup_path_) || !sync_folder(folder_of(backup_))) {
        return fail(error, FileError::failed);
    }
    return true;
}

}  // namespace platform
