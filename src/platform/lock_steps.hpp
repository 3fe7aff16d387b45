// The one try at a lock that each system makes its own way (platform/posix/lock.cpp,
// platform/windows/lock.cpp); the waiting around it is written once, in platform/lock.cpp.
#pragma once

#include <string_view>

namespace platform {

enum class LockTry {
    held,      // `descriptor` holds the lock
    busy,      // another copy holds it
    replaced,  // the file locked no longer has the name: try again at once
    missing,   // there is no such file
    failed,    // the system refused the lock or the file
};

// One try at the lock of the file at `path`, without waiting.
LockTry try_lock(std::string_view path, int& descriptor);

// Lets the lock of `descriptor` go and closes it.
void unlock(int descriptor);

}  // namespace platform
