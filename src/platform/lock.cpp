// Waiting for the lock of a dictionary (platform/lock.hpp); each system's try is its own.
#include "platform/lock.hpp"

#include <thread>

#include "platform/lock_steps.hpp"

namespace platform {
namespace {

// Between two tries: short beside an append's hold, long beside a try.
constexpr std::chrono::milliseconds retry_pause{10};

}  // namespace

void WriteLock::release() {
    if (descriptor_ >= 0) unlock(std::exchange(descriptor_, -1));
}

LockOutcome lock_for_writing(std::string_view path, WriteLock& lock,
                             std::chrono::milliseconds patience) {
    lock.release();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        int descriptor = -1;
        switch (try_lock(path, descriptor)) {
            case LockTry::held:
                lock.descriptor_ = descriptor;
                return LockOutcome::held;
            case LockTry::missing:
                return LockOutcome::missing;
            case LockTry::failed:
                return LockOutcome::failed;
            case LockTry::replaced:
                if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::busy;
                continue;
            case LockTry::busy:
                break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::busy;
        std::this_thread::sleep_for(retry_pause);
    }
}

}  // namespace platform
