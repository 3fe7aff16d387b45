// Copying bytes between files on POSIX systems, for copies and rewrites of whole files.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/descriptors.hpp"
#include "platform/replace_steps.hpp"

namespace platform {
namespace {

// Copies go in steps of this size, and after each the disk is set to writing what the step
// copied, so that the sync that ends a whole-file write waits only for the last steps rather
// than for the whole file to start going out.
constexpr std::uint64_t copy_step = std::uint64_t{1} << 20;
constexpr std::size_t buffer_size = 64 * 1024;

// Starts writing out the pages of `file` that are waiting, without waiting for them; the
// fsync that follows still decides what is on disk. A system that refuses changes nothing.
void start_writeback(int file) {
    [[maybe_unused]] const int started = sync_file_range(file, 0, 0, SYNC_FILE_RANGE_WRITE);
}

// Copies through a small buffer.
bool copy_by_reading(int from, int to, std::uint64_t offset, std::uint64_t count) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer_size)));
    std::uint64_t since_writeback = 0;
    while (count > 0) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(count, buffer.size()));
        const std::size_t got = read_descriptor_at(from, offset, buffer.data(), wanted);
        if (got == 0) return false;  // a failure, or the file ended early
        if (!write_descriptor(to, std::string_view(buffer.data(), got))) return false;
        offset += got;
        count -= got;
        if ((since_writeback += got) >= copy_step) {
            start_writeback(to);
            since_writeback = 0;
        }
    }
    return true;
}

}  // namespace

// In the kernel where the file systems allow it, else through a small buffer.
bool copy_bytes(int from, int to, std::uint64_t offset, std::uint64_t count) {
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

}  // namespace platform
