/*
 * Runs a program as a child, either on a pseudo-terminal or between two pipes, and collects what
 * it writes until a deadline. On the terminal, all reading goes through pump(), which appends to
 * one growing output; waiting for text, marking and waiting for the end all call it, so nothing
 * read by one is lost to the others. Searches begin at the mark, so a caller sets the mark before
 * sending the keys whose effect it waits for. Nothing is read between calls.
 */
#include "support/pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstring>

namespace test {
namespace {

// The monotonic clock keeps deadlines right when the system time is set during a test.
long long now_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Replaces the child with the program and never returns. A relative argv[0] is resolved from the
// new folder, and PATH is not searched. The exit code tells which step failed: 126 for the folder,
// 127 for the start itself.
[[noreturn]] void exec_in(const std::vector<std::string>& argv, const std::string& directory,
                          const std::optional<std::vector<std::string>>& environment = {}) {
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    if (environment) {
        std::vector<char*> variables;
        for (const auto& v : *environment) variables.push_back(const_cast<char*>(v.c_str()));
        variables.push_back(nullptr);
        execve(args[0], args.data(), variables.data());
    } else {
        setenv("TERM", "xterm-256color", 1);
        execv(args[0], args.data());
    }
    _exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::string& directory,
                       int columns, int rows)
    : PtyProgram(argv, directory, PtyStart{columns, rows, {}, {}}) {}

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::string& directory,
                       const PtyStart& start) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(start.columns);
    size.ws_row = static_cast<unsigned short>(start.rows);
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        // With no terminal there is no fork either: pid_ stays -1 and started() answers false.
        master_ = -1;
        return;
    }
    // Taken before the fork, while the program cannot yet have changed anything.
    tcgetattr(slave, &before_);
    pid_ = fork();
    if (pid_ == 0) {
        close(master_);
        // Descriptor flags belong to each process, so clearing close-on-exec here leaves it set in
        // the parent.
        for (const int fd : start.inherited) fcntl(fd, F_SETFD, 0);
        // Starts a new session with the slave as its controlling terminal and as descriptors 0 to
        // 2.
        if (login_tty(slave) != 0) _exit(125);
        exec_in(argv, directory, start.environment);
    }
    // While the parent held the slave open, the master would never report that the program's side
    // had closed.
    close(slave);
    if (pid_ < 0) {
        close(master_);
        master_ = -1;
        return;
    }
    // Programs started later must not keep a copy of the master, or hang_up() would not close the
    // terminal's last one.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyProgram::~PtyProgram() {
    // Once wait_exit() has collected the child, its pid may belong to another process and must not
    // be killed.
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
}

// A terminal may take only part of the bytes, so the rest is sent in further rounds.
void PtyProgram::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// True means only that the terminal may still give output: a timeout with nothing read is true as
// well.
bool PtyProgram::pump(int timeout_ms) {
    if (master_ < 0) return false;
    pollfd in{master_, POLLIN, 0};
    if (poll(&in, 1, timeout_ms) <= 0) return true;
    char bytes[4096];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n > 0) {
        output_.append(bytes, static_cast<std::size_t>(n));
        return true;
    }
    return n < 0 && errno == EINTR;  // EIO: the program's side is closed
}

bool PtyProgram::wait_for(std::string_view text, int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    // Each round searches again from the mark, so a text split between two reads is still found.
    while (output_.find(text, mark_) == std::string::npos) {
        const long long left = deadline - now_ms();
        if (left <= 0 || !pump(static_cast<int>(std::min<long long>(left, 100)))) {
            return output_.find(text, mark_) != std::string::npos;
        }
    }
    return true;
}

void PtyProgram::mark() {
    // pump(0) is also true when nothing is waiting, so the poll inside is what ends this loop.
    while (pump(0) && master_ >= 0) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0) break;
    }
    mark_ = output_.size();
}

std::string PtyProgram::output_since_mark() const {
    return output_.substr(mark_);
}

termios PtyProgram::settings() const {
    termios now{};
    tcgetattr(master_, &now);  // a master reports the settings of its terminal
    return now;
}

void PtyProgram::resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    // The kernel tells the program's foreground group of a changed size with SIGWINCH.
    ioctl(master_, TIOCSWINSZ, &size);
}

void PtyProgram::hang_up() {
    close(master_);
    // From now on pump() returns false at once, and the destructor does not close the descriptor a
    // second time.
    master_ = -1;
}

std::optional<int> PtyProgram::wait_exit(int timeout_ms) {
    const long long deadline = now_ms() + timeout_ms;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            // The program's last words can still lie in the terminal after its end; they are
            // gathered before returning.
            while (pump(0) && master_ >= 0) {
                pollfd in{master_, POLLIN, 0};
                if (poll(&in, 1, 0) <= 0) break;
            }
            return status;
        }
        if (now_ms() > deadline) return std::nullopt;
        // Keep reading, so that a program writing to the terminal never blocks on it.
        if (!pump(20)) usleep(20000);
    }
}

bool same_settings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::optional<PipeRun> run_with_pipe(const std::vector<std::string>& argv,
                                     const std::string& directory, std::string_view input) {
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        // The child's own copy of the input's write end would keep it from ever seeing the end of
        // its input.
        for (const int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
        setsid();  // no controlling terminal
        exec_in(argv, directory);
    }
    close(to_child[0]);
    // Reading gives 0 only when no write end is left, so the parent gives up its copy.
    close(from_child[1]);
    // A program that ends without reading its input would otherwise kill the test process by
    // SIGPIPE. The setting stays for the whole process.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const ssize_t sent = write(to_child[1], input.data(), input.size());
    close(to_child[1]);

    PipeRun result;
    const long long deadline = now_ms() + give_up_ms;
    for (;;) {
        pollfd in{from_child[0], POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            char bytes[4096];
            const ssize_t n = read(from_child[0], bytes, sizeof bytes);
            if (n > 0) result.output.append(bytes, static_cast<std::size_t>(n));
            if (n == 0) break;
        }
        if (now_ms() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            close(from_child[0]);
            return std::nullopt;
        }
    }
    close(from_child[0]);
    // The output can end before the program does, so the exit gets what remains of the same
    // deadline, checked every 10 ms.
    const long long left = deadline - now_ms();
    for (long long waited = 0; waited < left; waited += 10) {
        if (waitpid(pid, &result.status, WNOHANG) == pid) return result;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
}

}  // namespace test
