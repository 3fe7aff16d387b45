// Running a built program in a real pseudo-terminal, as a user at a terminal would.
//
// Waits are for what the program shows, never for a fixed time alone: wait_for() returns as
// soon as the text has appeared, and its timeout only decides when to give up on a failure.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

inline constexpr int give_up_ms = 60000;

class PtyProgram {
  public:
    // Starts `argv` in `directory` on a new pseudo-terminal of the given size, TERM=xterm.
    PtyProgram(const std::vector<std::string>& argv, const std::string& directory, int columns = 80,
               int rows = 25);
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    void send(std::string_view bytes);

    // Waits until `text` has appeared in the output since the mark.
    bool wait_for(std::string_view text, int timeout_ms = give_up_ms);
    // Later waits look only at output from now on.
    void mark();
    std::string output_since_mark() const;
    const std::string& output() const { return output_; }

    // The terminal's settings as the program left them, and as they were before it started.
    termios settings() const;
    const termios& settings_before() const { return before_; }

    void resize(int columns, int rows);
    // Closes the terminal, as closing its window does.
    void hang_up();
    pid_t pid() const { return pid_; }

    // Waits for the program to end; its wait status, or nothing when it did not end in time.
    std::optional<int> wait_exit(int timeout_ms = give_up_ms);

  private:
    // Reads what is there within `timeout_ms`; false once the terminal is closed.
    bool pump(int timeout_ms);

    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string output_;
    std::size_t mark_ = 0;
    termios before_{};
};

// Whether two terminal settings are the same in every field a program may change.
bool same_settings(const termios& a, const termios& b);

// Runs `argv` in `directory` with `input` as its whole standard input (a pipe, then its
// end); returns the wait status and what it wrote, or nothing when it did not end in time.
struct PipeRun {
    int status = 0;
    std::string output;
};
std::optional<PipeRun> run_with_pipe(const std::vector<std::string>& argv,
                                     const std::string& directory, std::string_view input);

}  // namespace test
