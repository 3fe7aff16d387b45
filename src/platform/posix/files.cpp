#include "platform/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/console.hpp"
#include "platform/cp852.hpp"

namespace platform {
namespace {

constexpr std::size_t buffer_size = 64 * 1024;

std::function<bool(WriteStep, std::string_view)>& fault_hook() {
    static std::function<bool(WriteStep, std::string_view)> hook;
    return hook;
}

// False when a test wants this step to fail.
bool step_allowed(WriteStep step, std::string_view path) {
    return !fault_hook() || fault_hook()(step, path);
}

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return descriptor_; }
    bool valid() const { return descriptor_ >= 0; }
    // Closes now and reports whether the close succeeded.
    bool close() {
        const int descriptor = std::exchange(descriptor_, -1);
        return descriptor < 0 || ::close(descriptor) == 0;
    }
    void reset() { close(); }

private:
    int descriptor_;
};

bool write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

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

mode_t permissions_for_new_file() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The part of a file's name that its temporary file's name repeats, cut so that the temporary
// name (a dot, the stem, a dot and six random characters) fits the file system even when the
// file's own name is nearly as long as a name may be. Never cuts a UTF-8 character in two.
std::string temporary_stem(const std::string& name) {
    constexpr std::size_t name_limit = 255;
    constexpr std::size_t added = std::string_view("..XXXXXX").size();
    std::size_t length = std::min(name.size(), name_limit - added);
    while (length > 0 && length < name.size() &&
           (static_cast<unsigned char>(name[length]) & 0xC0u) == 0x80u) {
        --length;
    }
    return name.substr(0, length);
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

}  // namespace

std::string native_path(std::string_view path) {
    std::string native;
    native.reserve(path.size() * 2);
    for (const char byte : path) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == '\\') {
            native += '/';
        } else if (code < 0x80) {
            native += byte;
        } else {
            append_utf8(native, cp852_glyphs[code]);
        }
    }
    return native;
}

File::File(int descriptor, std::string_view path) : descriptor_(descriptor), path_(path) {}

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      path_(std::move(other.path_)),
      position_(other.position_),
      buffer_(std::move(other.buffer_)),
      buffer_offset_(other.buffer_offset_) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        path_ = std::move(other.path_);
        position_ = other.position_;
        buffer_ = std::move(other.buffer_);
        buffer_offset_ = other.buffer_offset_;
    }
    return *this;
}

File::~File() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<File> File::open(std::string_view path, Mode mode) {
    int flags = O_RDONLY;
    if (mode == Mode::append) flags = O_WRONLY | O_APPEND | O_CREAT;
    if (mode == Mode::read_append) flags = O_RDWR | O_APPEND | O_CREAT;
    const int descriptor = ::open(native_path(path).c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0) return std::nullopt;
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return File(descriptor, path);
}

std::uint64_t File::size() const {
    struct stat info {};
    if (fstat(descriptor_, &info) != 0) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

bool File::fill(std::uint64_t offset) {
    buffer_.resize(buffer_size);
    ssize_t count;
    do {
        count = ::pread(descriptor_, buffer_.data(), buffer_size, static_cast<off_t>(offset));
    } while (count < 0 && errno == EINTR);
    buffer_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    buffer_offset_ = offset;
    return !buffer_.empty();
}

std::size_t File::read_at(std::uint64_t offset, void* data, std::size_t count) {
    auto* out = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const std::uint64_t at = offset + done;
        if (at < buffer_offset_ || at >= buffer_offset_ + buffer_.size()) {
            // A read as large as the buffer goes straight to the caller's memory.
            if (count - done >= buffer_size) {
                ssize_t got;
                do {
                    got = ::pread(descriptor_, out + done, count - done, static_cast<off_t>(at));
                } while (got < 0 && errno == EINTR);
                if (got <= 0) break;
                done += static_cast<std::size_t>(got);
                continue;
            }
            if (!fill(at)) break;
        }
        const auto start = static_cast<std::size_t>(at - buffer_offset_);
        const std::size_t take = std::min(count - done, buffer_.size() - start);
        std::copy_n(buffer_.data() + start, take, out + done);
        done += take;
    }
    return done;
}

std::size_t File::read(void* data, std::size_t count) {
    const std::size_t done = read_at(position_, data, count);
    position_ += done;
    return done;
}

int File::get() {
    unsigned char byte = 0;
    return read(&byte, 1) == 1 ? byte : -1;
}

bool File::append(std::string_view bytes) {
    buffer_.clear();
    const std::uint64_t old_size = size();
    if (step_allowed(WriteStep::append, path_) && write_all(descriptor_, bytes) &&
        fsync(descriptor_) == 0) {
        return true;
    }
    [[maybe_unused]] const int cut = ftruncate(descriptor_, static_cast<off_t>(old_size));
    return false;
}

std::optional<std::string> read_file(std::string_view path) {
    auto file = File::open(path, File::Mode::read);
    if (!file) return std::nullopt;
    std::string content(static_cast<std::size_t>(file->size()), '\0');
    content.resize(file->read(content.data(), content.size()));
    return content;
}

std::optional<std::uint64_t> file_size(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

bool file_exists(std::string_view path) { return file_size(path).has_value(); }

bool replace_file(std::string_view path, std::string_view bytes) {
    const std::string target = resolve_links(native_path(path));
    const std::string folder = folder_of(target);
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    struct stat old {};
    const mode_t mode =
        stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : permissions_for_new_file();

    if (!step_allowed(WriteStep::create_temporary, path)) return false;
    std::string pattern = folder + "/." + temporary_stem(name) + ".XXXXXX";
    Descriptor file(mkostemp(pattern.data(), O_CLOEXEC));
    if (!file.valid()) return false;
    TemporaryFile temporary(pattern);
    if (fchmod(file.get(), mode) != 0) return false;

    if (!step_allowed(WriteStep::write_temporary, path) || !write_all(file.get(), bytes)) {
        return false;
    }
    if (!step_allowed(WriteStep::sync_temporary, path) || fsync(file.get()) != 0) return false;
    if (!step_allowed(WriteStep::close_temporary, path) || !file.close()) return false;
    if (!step_allowed(WriteStep::rename, path) ||
        ::rename(temporary.path().c_str(), target.c_str()) != 0) {
        return false;
    }
    temporary.keep();

    // The rename is done; syncing the folder makes it survive a power cut.
    if (step_allowed(WriteStep::sync_folder, path)) {
        Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.valid()) fsync(directory.get());
    }
    return true;
}

bool copy_file(std::string_view from, std::string_view to) {
    const auto content = read_file(from);
    return content && replace_file(to, *content);
}

bool make_folder(std::string_view path) {
    return ::mkdir(native_path(path).c_str(), 0777) == 0 || errno == EEXIST;
}

bool delete_file(std::string_view path) {
    if (::unlink(native_path(path).c_str()) == 0) return true;
    const int error = errno;
    std::string report;
    if (error == ENOENT || error == ENOTDIR) {
        report = "Nie można odnaleźć pliku "_cp852;
    } else if (error == EACCES || error == EPERM) {
        report = "Brak dostępu do pliku "_cp852;
    } else {
        report = "Nie można usunąć pliku "_cp852;
    }
    report += path;
    report += '\n';
    print(report);
    return false;
}

void set_write_fault_hook(std::function<bool(WriteStep, std::string_view)> hook) {
    fault_hook() = std::move(hook);
}

std::optional<FileStamp> file_stamp(std::string_view path) {
    struct stat info {};
    if (stat(native_path(path).c_str(), &info) != 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(info.st_size),
                     static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 +
                         info.st_mtim.tv_nsec,
                     static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_dev)};
}

namespace {

// Copies `count` bytes from `from` at `offset` to the position of `to` through a buffer.
bool copy_by_reading(int from, int to, std::uint64_t offset, std::uint64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size)));
    while (count > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), wanted, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;  // the file ended early
        const auto taken = static_cast<std::size_t>(got);
        if (!write_all(to, std::string_view(buffer.data(), taken))) return false;
        offset += taken;
        count -= taken;
    }
    return true;
}

// Copies `count` bytes from `from` at `offset` to the position of `to`, in the kernel where
// the file systems allow it.
bool copy_range(int from, int to, std::uint64_t offset, std::uint64_t count) {
    while (count > 0) {
        auto in = static_cast<off_t>(offset);
        const ssize_t copied = copy_file_range(
            from, &in, to, nullptr,
            static_cast<std::size_t>(std::min<std::uint64_t>(count, std::uint64_t{1} << 30)), 0);
        if (copied < 0 && errno == EINTR) continue;
        if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP ||
                           errno == EINVAL || errno == EBADF)) {
            return copy_by_reading(from, to, offset, count);
        }
        if (copied <= 0) return false;  // a failure, or the file ended early
        offset += static_cast<std::uint64_t>(copied);
        count -= static_cast<std::uint64_t>(copied);
    }
    return true;
}

}  // namespace

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes) {
    const std::string target = resolve_links(native_path(path));
    const std::string folder = folder_of(target);
    const auto slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    Descriptor source(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat old {};
    if (!source.valid() || fstat(source.get(), &old) != 0 || !S_ISREG(old.st_mode)) return false;
    const auto size = static_cast<std::uint64_t>(old.st_size);
    if (cut_start > cut_end || cut_end > size) return false;

    if (!step_allowed(WriteStep::create_temporary, path)) return false;
    std::string pattern = folder + "/." + temporary_stem(name) + ".XXXXXX";
    Descriptor file(mkostemp(pattern.data(), O_CLOEXEC));
    if (!file.valid()) return false;
    TemporaryFile temporary(pattern);
    if (fchmod(file.get(), old.st_mode & 07777) != 0) return false;

    if (!step_allowed(WriteStep::write_temporary, path) ||
        !copy_range(source.get(), file.get(), 0, cut_start) || !write_all(file.get(), bytes) ||
        !copy_range(source.get(), file.get(), cut_end, size - cut_end)) {
        return false;
    }
    if (!step_allowed(WriteStep::sync_temporary, path) || fsync(file.get()) != 0) return false;
    if (!step_allowed(WriteStep::close_temporary, path) || !file.close()) return false;
    if (!step_allowed(WriteStep::rename, path) ||
        ::rename(temporary.path().c_str(), target.c_str()) != 0) {
        return false;
    }
    temporary.keep();

    // The rename is done; syncing the folder makes it survive a power cut.
    if (step_allowed(WriteStep::sync_folder, path)) {
        Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (directory.valid()) fsync(directory.get());
    }
    return true;
}

}  // namespace platform
