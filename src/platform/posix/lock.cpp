// The lock of a dictionary on POSIX systems: flock on the dictionary's own file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/lock_steps.hpp"
#include "platform/posix/open_files.hpp"

namespace platform {

LockTry try_lock(std::string_view path, int& descriptor) {
    FileError error = FileError::none;
    const auto target = target_of(path, error);
    if (!target) return error == FileError::missing ? LockTry::missing : LockTry::failed;
    Descriptor file = open_regular(*target, O_RDONLY, error);
    if (!file.valid()) return error == FileError::missing ? LockTry::missing : LockTry::failed;
    if (flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return errno == EWOULDBLOCK || errno == EINTR ? LockTry::busy : LockTry::failed;
    }
    // A rewrite that held the lock may have put a new file in place of the one locked here.
    struct stat locked {};
    struct stat named {};
    if (fstat(file.get(), &locked) != 0) return LockTry::failed;
    if (stat(target->c_str(), &named) != 0) {
        return errno == ENOENT ? LockTry::missing : LockTry::failed;
    }
    if (locked.st_ino != named.st_ino || locked.st_dev != named.st_dev) return LockTry::replaced;
    descriptor = file.release();
    return LockTry::held;
}

// Closing the file lets its lock go.
void unlock(int descriptor) {
    ::close(descriptor);
}

}  // namespace platform
