// The advisory lock that lets one copy of the program at a time write a dictionary or append to
// a review log, so that two copies working on one folder never interleave their writes: an
// append holds it while it writes its record, a rewrite from reading the old file until the
// new one has its name.
//
// The lock belongs to an open file of the process, so it never outlives the process: a copy
// that ends or is killed drops it. A copy that finds it held waits a little, then gives up;
// it never waits for it without end. Only copies that take the lock are kept apart: readers
// and other programs are not stopped by it.
//
// On POSIX systems the dictionary itself carries the lock (flock). A rewrite replaces the file
// by a rename, so the lock is taken again when the name has come to name another file in the
// meantime. On Windows a file that is open cannot be renamed over, so the lock (LockFileEx) is
// on a lock file of the dictionary's own in the state folder (platform/windows/lock.cpp).
#pragma once

#include <chrono>
#include <string_view>
#include <utility>

namespace platform {

// How long a copy waits for a lock that another copy holds: an append holds it for one write
// and a sync, a rewrite for a copy of the dictionary and a sync.
inline constexpr std::chrono::milliseconds lock_patience{2000};

enum class LockOutcome {
    held,     // the lock is this copy's until the WriteLock lets it go
    busy,     // another copy held it for the whole wait
    missing,  // there is no such file
    failed,   // the system refused the lock or the file
};

// A lock held, or none; dropped by release or the destructor.
class WriteLock {
  public:
    WriteLock() = default;
    ~WriteLock() { release(); }
    WriteLock(WriteLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    WriteLock& operator=(WriteLock&& other) noexcept {
        if (this != &other) {
            release();
            descriptor_ = std::exchange(other.descriptor_, -1);
        }
        return *this;
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    bool held() const { return descriptor_ >= 0; }
    // Lets the lock go now; nothing when none is held.
    void release();

  private:
    friend LockOutcome lock_for_writing(std::string_view path, WriteLock& lock,
                                        std::chrono::milliseconds patience);
    int descriptor_ = -1;  // the open file that holds the lock
};

// Takes the lock of the file at `path` (the program's path form) for `lock`, trying again
// while another copy holds it, for up to `patience`. A lock `lock` held before is let go.
LockOutcome lock_for_writing(std::string_view path, WriteLock& lock,
                             std::chrono::milliseconds patience = lock_patience);

}  // namespace platform
