// The lock on POSIX systems dies with its process.
#include "platform/lock.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::LockOutcome;
using platform::WriteLock;
using namespace std::chrono_literals;

class PosixLockTest : public test::ScreenTest {};

TEST_F(PosixLockTest, AKilledHolderLeavesNoLockBehind) {
    write("Baza.dat", "bytes");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    // The child must not return into the test runner, so it reports and then sleeps in pause()
    // until the signal ends it, still holding the lock.
    if (holder == 0) {
        WriteLock lock;
        const char held = platform::lock_for_writing("Baza.dat", lock) == LockOutcome::held;
        [[maybe_unused]] const auto written = ::write(ready[1], &held, 1);
        for (;;) pause();
    }
    // With this copy of the write end closed, a child that dies before writing ends the pipe:
    // read() gives 0 and the test fails instead of hanging.
    close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    close(ready[0]);
    ASSERT_EQ(held, 1);

    WriteLock lock;
    EXPECT_EQ(platform::lock_for_writing("Baza.dat", lock, 50ms), LockOutcome::busy);
    kill(holder, SIGKILL);
    // kill() only sends the signal; the next try waits 0ms, so the process must be gone first.
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(platform::lock_for_writing("Baza.dat", lock, 0ms), LockOutcome::held);
    // Nothing beside the dictionary carries the lock.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

}  // namespace
