// Escape sequences written here, beyond those of console.cpp:
//   ESC [ 22 ; 0 t    save the terminal's window title (restored on the way out)
//   ESC [ 23 ; 0 t    restore the saved window title
//   ESC [ 0 m         the terminal's own colours again
#include "platform/terminal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// Set by the signal handlers, acted on in next_key().
volatile sig_atomic_t terminate_signal = 0;
volatile sig_atomic_t suspend_requested = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;

// What the crash handler restores, with async-signal-safe calls only.
struct termios crash_termios;
volatile sig_atomic_t crash_restores_termios = 0;
char crash_output[32];
volatile sig_atomic_t crash_output_size = 0;

// Every signal whose default action ends the program: the terminal is restored first. Those
// that ask the program to end are acted on where it waits for a key (so a file being written
// is finished first); those that mean it cannot go on restore at once. SIGPIPE and SIGXFSZ
// are ignored instead: a write to a closed pipe or past a file-size limit fails and is
// reported like any failed write.
std::vector<int> all_terminating_signals() {
    std::vector<int> signals = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT, SIGUSR1, SIGUSR2,
                                SIGALRM, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}
const std::vector<int> terminating_signals = all_terminating_signals();
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL,
                                 SIGABRT, SIGSYS, SIGTRAP, SIGXCPU};
constexpr int ignored_signals[] = {SIGPIPE, SIGXFSZ};
struct sigaction previous_crash_actions[NSIG];

constexpr char restore_output[] = "\x1b[0m\x1b[23;0t";

void on_terminate(int signal_number) {
    terminate_signal = signal_number;
}
void on_suspend(int) {
    suspend_requested = 1;
}
void on_continue(int) {
    continued = 1;
}
void on_resize(int) {
    resized = 1;
}

void on_crash(int signal_number) {
    if (crash_restores_termios) tcsetattr(STDIN_FILENO, TCSANOW, &crash_termios);
    if (crash_output_size > 0) {
        [[maybe_unused]] auto written =
            ::write(STDOUT_FILENO, crash_output, static_cast<std::size_t>(crash_output_size));
    }
    // Die as the program would have without this handler (or let a sanitizer report).
    sigaction(signal_number, &previous_crash_actions[signal_number], nullptr);
    raise(signal_number);
}

sigset_t handled_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : terminating_signals) sigaddset(&set, s);
    sigaddset(&set, SIGTSTP);
    sigaddset(&set, SIGCONT);
    sigaddset(&set, SIGWINCH);
    return set;
}

// Blocks the handled signals while next_key() looks at their flags, so that none can slip in
// between the look and the wait; the wait itself unblocks them.
class SignalBlock {
  public:
    SignalBlock() {
        const sigset_t set = handled_signals();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    const sigset_t& previous() const { return previous_; }

  private:
    sigset_t previous_;
};

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            pollfd out{fd, POLLOUT, 0};
            poll(&out, 1, 1000);
        } else if (!(written < 0 && errno == EINTR)) {
            return;  // the terminal is gone; input will end soon
        }
    }
}

WindowSize window_size() {
    for (const int descriptor : {STDOUT_FILENO, STDIN_FILENO}) {
        winsize size{};
        if (ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
            return {size.ws_col, size.ws_row};
        }
    }
    return fallback_window_size;
}

long long milliseconds_now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

Terminal::Terminal()
    : input_is_terminal_(isatty(STDIN_FILENO) == 1),
      output_is_terminal_(isatty(STDOUT_FILENO) == 1) {
    // The Linux console has no window title and would show the title sequence as text.
    const char* term = std::getenv("TERM");
    shows_title_ = output_is_terminal_ && !(term && std::strncmp(term, "linux", 5) == 0);
    for (const int s : ignored_signals) signal(s, SIG_IGN);
    enter();
    const WindowSize size = window_size();
    attach_console(this, size.width, size.height);
}

void Terminal::write(std::string_view bytes) {
    write_all(STDOUT_FILENO, bytes);
}

// Makes every change to the terminal, each with its undo step.
void Terminal::enter() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    for (const int s : terminating_signals) {
        struct sigaction previous {};
        action.sa_handler = on_terminate;
        sigaction(s, &action, &previous);
        undo_.push_back([s, previous] { sigaction(s, &previous, nullptr); });
    }
    const std::pair<int, void (*)(int)> flag_handlers[] = {
        {SIGTSTP, on_suspend}, {SIGCONT, on_continue}, {SIGWINCH, on_resize}};
    for (const auto& [signal_number, handler] : flag_handlers) {
        const int s = signal_number;  // a plain variable, so the undo step can capture it
        struct sigaction previous {};
        action.sa_handler = handler;
        sigaction(s, &action, &previous);
        undo_.push_back([s, previous] { sigaction(s, &previous, nullptr); });
    }

    if (input_is_terminal_) {
        termios original{};
        if (tcgetattr(STDIN_FILENO, &original) == 0) {
            termios raw = original;
            raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR |
                                                  IGNCR | ICRNL | IXON | IXOFF);
            raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
            raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
            raw.c_cc[VMIN] = 1;
            raw.c_cc[VTIME] = 0;
            crash_termios = original;
            crash_restores_termios = 1;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
            undo_.push_back([original] {
                crash_restores_termios = 0;
                tcsetattr(STDIN_FILENO, TCSANOW, &original);
            });
        }
    }

    if (shows_title_) {
        write_all(STDOUT_FILENO, "\x1b[22;0t");
        undo_.push_back([] { write_all(STDOUT_FILENO, "\x1b[23;0t"); });
    }
    if (output_is_terminal_) {
        const std::size_t size = shows_title_ ? sizeof restore_output - 1 : 4;
        std::memcpy(crash_output, restore_output, size);
        crash_output_size = static_cast<sig_atomic_t>(size);
        undo_.push_back([] {
            crash_output_size = 0;
            write_all(STDOUT_FILENO, "\x1b[0m");
        });
    }

    // Installed last, once there is something to restore.
    action.sa_handler = on_crash;
    action.sa_flags = SA_RESETHAND;
    for (const int s : crash_signals) sigaction(s, &action, &previous_crash_actions[s]);
    undo_.push_back([] {
        for (const int s : crash_signals) sigaction(s, &previous_crash_actions[s], nullptr);
    });
}

void Terminal::restore() {
    while (!undo_.empty()) {
        const auto step = std::move(undo_.back());
        undo_.pop_back();
        step();
    }
}

// Stops the program with the terminal as it was; continues in raw mode with the window
// repainted.
void Terminal::suspend() {
    flush_console();
    restore();
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    raise(SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // the stop happens here
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    enter();
    continued = 0;
    const WindowSize size = window_size();
    resize_console(size.width, size.height);
}

void Terminal::handle_signals() {
    if (const int s = terminate_signal) {
        flush_console();
        restore();
        signal(s, SIG_DFL);
        raise(s);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, s);
        sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the program dies here
        _exit(128 + s);
    }
    if (suspend_requested) {
        suspend_requested = 0;
        suspend();
    }
    if (continued) {
        // Stopped and continued from outside: the shell may have reset the terminal.
        continued = 0;
        restore();
        enter();
        repaint_console();
    }
    if (resized) {
        resized = 0;
        const WindowSize size = window_size();
        resize_console(size.width, size.height);
    }
}

unsigned char Terminal::next_key() {
    SignalBlock block;
    long long escape_deadline = 0;
    for (;;) {
        handle_signals();
        if (!keys_.empty()) {
            const auto key = static_cast<unsigned char>(keys_.front());
            keys_.erase(0, 1);
            return key;
        }
        if (input_ended_) throw InputClosed{};

        timespec timeout{};
        timespec* timeout_pointer = nullptr;
        if (decoder_.waiting()) {
            const long long left = escape_deadline - milliseconds_now();
            if (left <= 0) {
                decoder_.expire(keys_);
                continue;
            }
            timeout.tv_sec = static_cast<time_t>(left / 1000);
            timeout.tv_nsec = static_cast<long>(left % 1000) * 1000000;
            timeout_pointer = &timeout;
        }
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int ready = ppoll(&in, 1, timeout_pointer, &block.previous());
        if (ready < 0) continue;  // a signal: its flag is handled at the top
        if (ready == 0) {
            decoder_.expire(keys_);
            continue;
        }

        unsigned char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) {
            // End of input: the terminal hung up or the pipe closed.
            decoder_.expire(keys_);
            input_ended_ = true;
            continue;
        }
        for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[i], keys_);
        if (decoder_.waiting()) {
            escape_deadline = milliseconds_now() + KeyDecoder::escape_timeout_ms;
        }
    }
}

}  // namespace platform
