#include "platform/posix/background_close.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/files.hpp"

namespace platform {
namespace {

class Closer {
  public:
    // Starts the thread; false when the system refuses one.
    bool start() {
        // The thread takes no signal: a signal that ends the program must reach the thread
        // that restores the terminal, and nothing here may be cut short by one.
        sigset_t all;
        sigset_t before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        try {
            std::thread([this] { run(); }).detach();
            owner_ = getpid();
        } catch (const std::system_error&) {
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        return owner_ == getpid();
    }

    // False when the thread does not run in this process.
    bool runs_here() const { return owner_ == getpid(); }

    void give(int descriptor) {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(descriptor);
        wake_.notify_one();
    }

    void finish() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return waiting_.empty() && !closing_; });
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !waiting_.empty(); });
            std::vector<int> batch;
            batch.swap(waiting_);
            closing_ = true;
            lock.unlock();
            for (const int descriptor : batch) ::close(descriptor);
            lock.lock();
            closing_ = false;
            done_.notify_all();
        }
    }

    std::atomic<pid_t> owner_{0};  // the process the thread runs in
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<int> waiting_;
    bool closing_ = false;
};

// Never destroyed: the thread may still wait on it while the program ends.
Closer* closer() {
    static Closer* const instance = [] {
        auto* made = new Closer;
        made->start();
        return made;
    }();
    return instance;
}

}  // namespace

void close_in_background(int descriptor) {
    Closer* const thread = closer();
    // A forked child has no closing thread, and its copy of the lock may be held for ever:
    // it looks at neither.
    if (!thread->runs_here()) {
        ::close(descriptor);
        return;
    }
    thread->give(descriptor);
}

void finish_freeing_files() {
    Closer* const thread = closer();
    if (thread->runs_here()) thread->finish();
}

}  // namespace platform
