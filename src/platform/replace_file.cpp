// Files written as a whole: the steps of the replace protocol, in order, for every system.
//
// The new content goes to a temporary file beside the file it replaces (never elsewhere: the
// rename must stay on one file system), every write checked, synced, closed with the close
// checked, then renamed over the old file and the folder synced. A crash, a kill or a full
// disk at any moment leaves the old file or the new one; on any failure before the rename
// the temporary file is removed and the old file stays. A test may fail each step (WriteStep).
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/descriptors.hpp"
#include "platform/files.hpp"
#include "platform/replace_steps.hpp"
#include "platform/write_steps.hpp"

namespace platform {
namespace {

// A temporary file's descriptors, closed on every path out, and its name, removed unless the
// file took its real name: after the file is closed (Windows removes no open file), before its
// hold goes (so that no sweep meets it unheld).
class TemporaryGuard {
  public:
    explicit TemporaryGuard(Temporary temporary) : temporary_(std::move(temporary)) {}
    ~TemporaryGuard() {
        close();
        if (!placed_) remove_name(temporary_.name);
        close_descriptor(temporary_.hold);
    }
    TemporaryGuard(const TemporaryGuard&) = delete;
    TemporaryGuard& operator=(const TemporaryGuard&) = delete;

    int descriptor() const { return temporary_.descriptor; }
    const NativePath& name() const { return temporary_.name; }
    // Closes the file now (its hold stays) and reports whether the close succeeded.
    bool close() { return close_descriptor(std::exchange(temporary_.descriptor, -1)); }
    void placed() { placed_ = true; }

  private:
    Temporary temporary_;
    bool placed_ = false;
};

// Copies `count` bytes of `from`, starting at `offset`, to the position of `to`, through a
// buffer of 64 KB whatever the size. False when a read or a write fails or `from` ends first.
bool copy_bytes(int from, int to, std::uint64_t offset, std::uint64_t count) {
    // After each megabyte the system is set to writing it out (start_writeback), so that the
    // sync at the end waits for the last megabytes only. Budget: delete <= 1.5x cp + sync at
    // 1,000,000 entries (29 MB). Without it delete took 1.5-1.7x and modify 2.2-2.4x, with it
    // 1.3-1.4x and 1.7-2.0x (medians of series of 11 to 15 runs).
    constexpr std::uint64_t writeback_step = std::uint64_t{1} << 20;
    constexpr std::size_t buffer_size = 64 * 1024;
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size)));
    std::uint64_t since_writeback = 0;
    while (count > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        const std::size_t got = read_descriptor_at(from, offset, buffer.data(), wanted);
        if (got == 0) return false;  // a failure, or the file ended early
        if (!write_descriptor(to, std::string_view(buffer.data(), got))) return false;
        offset += got;
        count -= got;
        if ((since_writeback += got) >= writeback_step) {
            start_writeback(to);
            since_writeback = 0;
        }
    }
    return true;
}

bool fail(FileError& error, FileError cause) {
    error = cause;
    return false;
}

// Fails with the cause of the last failed system call.
bool fail(FileError& error) {
    return fail(error, last_error());
}

// Writes a new file for `target` with `write` (given the temporary file's descriptor) and puts
// it in place: over the old file when `replace` is set, else only where no file has that name.
// `path` is the name the fault hook is told.
bool write_whole_file(std::string_view path, const NativePath& target, Permissions permissions,
                      const std::function<bool(int)>& write, bool replace, FileError& error) {
    if (!step_allowed(WriteStep::create_temporary, path)) return fail(error, FileError::failed);
    Temporary made;
    if (!create_temporary(target, permissions, made)) return fail(error);
    TemporaryGuard temporary(std::move(made));

    if (!step_allowed(WriteStep::write_temporary, path)) return fail(error, FileError::failed);
    if (!write(temporary.descriptor())) return fail(error);
    if (!step_allowed(WriteStep::sync_temporary, path)) return fail(error, FileError::failed);
    if (!sync_descriptor(temporary.descriptor())) return fail(error);
    if (!step_allowed(WriteStep::close_temporary, path)) return fail(error, FileError::failed);
    if (!temporary.close()) return fail(error);
    if (!step_allowed(WriteStep::rename, path)) return fail(error, FileError::failed);
    if (!move_into_place(temporary.name(), target, replace, permissions)) return fail(error);
    temporary.placed();

    // The file is in place; syncing the folder makes that survive a power cut. A new file
    // whose folder cannot be synced is taken back, so that a failure leaves nothing made.
    if (!step_allowed(WriteStep::sync_folder, path)) {
        fail(error, FileError::failed);
    } else if (sync_folder_of(target)) {
        return true;
    } else {
        fail(error);
    }
    if (!replace) remove_name(target);
    return false;
}

}  // namespace

bool replace_file(std::string_view path, std::string_view bytes, FileError& error) {
    const auto target = write_target(path, error);
    if (!target) return false;
    return write_whole_file(
        path, *target, permissions_of(*target),
        [bytes](int file) { return write_descriptor(file, bytes); }, true, error);
}

bool write_whole_native_file(std::string_view name, const NativePath& target,
                             Permissions permissions, std::string_view bytes, bool replace,
                             FileError& error) {
    return write_whole_file(
        name, target, permissions, [bytes](int file) { return write_descriptor(file, bytes); },
        replace, error);
}

bool create_file(std::string_view path, std::string_view bytes, FileError& error) {
    if (name_taken(path)) return fail(error, FileError::exists);
    const auto target = write_target(path, error);
    if (!target) return false;
    return write_whole_file(
        path, *target, new_file_permissions(),
        [bytes](int file) { return write_descriptor(file, bytes); }, false, error);
}

bool copy_file(std::string_view from, std::string_view to, FileError& error) {
    const auto source = open_file(from, File::Mode::read, error);
    if (!source) return false;
    const auto target = write_target(to, error);
    if (!target) return false;
    const std::uint64_t size = source->size();
    return write_whole_file(
        to, *target, copy_permissions(*source, *target),
        [&](int file) { return copy_bytes(descriptor_of(*source), file, 0, size); }, true, error);
}

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes, const std::optional<FileStamp>& expected) {
    FileError error = FileError::none;
    return replace_file_range(path, cut_start, cut_end, bytes, expected, error);
}

bool replace_file_range(std::string_view path, std::uint64_t cut_start, std::uint64_t cut_end,
                        std::string_view bytes, const std::optional<FileStamp>& expected,
                        FileError& error) {
    const auto target = write_target(path, error);
    if (!target) return false;
    auto source = open_file(path, File::Mode::read, error);
    if (!source) return false;
    const FileStamp stamp = source->stamp();
    if (expected && stamp != *expected) return false;
    const std::uint64_t size = stamp.size;
    if (cut_start > cut_end || cut_end > size) return false;
    return write_whole_file(
        path, *target, permissions_of(*target),
        [&](int file) {
            const int old = descriptor_of(*source);
            const bool written = copy_bytes(old, file, 0, cut_start) &&
                                 write_descriptor(file, bytes) &&
                                 copy_bytes(old, file, cut_end, size - cut_end);
            source.reset();  // closed before the rename: Windows may refuse to replace an open file
            return written;
        },
        true, error);
}

std::optional<std::string_view> stem_of_temporary(std::string_view name) {
    constexpr std::size_t added = std::string_view("..XXXXXX").size();
    constexpr std::size_t random_characters = 6;
    if (name.size() < added + 1 || name.front() != '.') return std::nullopt;
    if (name[name.size() - random_characters - 1] != '.') return std::nullopt;
    for (const char c : name.substr(name.size() - random_characters)) {
        const bool letter_or_digit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letter_or_digit) return std::nullopt;
    }
    return name.substr(1, name.size() - added);
}

}  // namespace platform
