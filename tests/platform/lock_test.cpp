/*
 * Checks the lock that platform::lock_for_writing() puts into a WriteLock: one holder per file at
 * a time, busy for the others once their wait is over, and an end by release() or with the owner's
 * scope. The competing WriteLock objects live in one process, so the lock must also hold between
 * them, not just between processes.
 */
#include "platform/lock.hpp"

#include <chrono>
#include <filesystem>
#include <string>

#include "support/screen_test.hpp"

namespace {

namespace fs = std::filesystem;
using platform::LockOutcome;
using platform::WriteLock;
using namespace std::chrono_literals;

class LockTest : public test::ScreenTest {};

TEST_F(LockTest, OneHolderAtATimeAndTheOthersGiveUpAfterTheirWait) {
    write("Baza.dat", "bytes");
    WriteLock first;
    ASSERT_EQ(platform::lock_for_writing("Baza.dat", first), LockOutcome::held);
    EXPECT_TRUE(first.held());

    WriteLock second;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::lock_for_writing("Baza.dat", second, 150ms), LockOutcome::busy);
    const auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_GE(waited, 150ms);
    EXPECT_FALSE(second.held());

    // The lock goes with its owner when moved, and is let go once.
    WriteLock moved = std::move(first);
    EXPECT_FALSE(first.held());
    // Busy shows that the move itself did not let the lock go.
    EXPECT_EQ(platform::lock_for_writing("Baza.dat", second, 0ms), LockOutcome::busy);
    moved.release();
    EXPECT_EQ(platform::lock_for_writing("Baza.dat", second, 0ms), LockOutcome::held);
    {
        WriteLock scoped;
        // The lock needs a file that already exists, though an empty one will do.
        EXPECT_EQ(platform::lock_for_writing("Word_Base.dat", scoped), LockOutcome::missing);
        write("Word_Base.dat", "");
        EXPECT_EQ(platform::lock_for_writing("Word_Base.dat", scoped), LockOutcome::held);
    }
    WriteLock after_scope;
    EXPECT_EQ(platform::lock_for_writing("Word_Base.dat", after_scope, 0ms), LockOutcome::held);

    // A lock never changes the file it guards.
    EXPECT_EQ(read("Baza.dat"), "bytes");
    EXPECT_EQ(read("Word_Base.dat"), "");
}

TEST_F(LockTest, OnlyRegularFilesAreLocked) {
    fs::create_directory("Moje");
    WriteLock lock;
    // A folder is there but cannot be locked, so it gives failed; an absent name inside it gives
    // missing.
    EXPECT_EQ(platform::lock_for_writing("Moje", lock, 0ms), LockOutcome::failed);
    EXPECT_EQ(platform::lock_for_writing("Moje/a.dat", lock, 0ms), LockOutcome::missing);
    EXPECT_FALSE(lock.held());
}

}  // namespace
