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

// How a program is started beside its arguments and folder.
struct PtyStart {
    int columns = 80;
    int rows = 25;
    // The program's whole environment ("NAME=value"); nothing: this process's, with
    // TERM=xterm-256color.
    std::optional<std::vector<std::string>> environment;
    // Descriptors of this process the program inherits, though they are closed on exec.
    std::vector<int> inherited;
};

class PtyProgram {
  public:
    // Starts `argv` in `directory` on a new pseudo-terminal of the given size, TERM=xterm.
    PtyProgram(const std::vector<std::string>& argv, const std::string& directory, int columns = 80,
               int rows = 25);
    PtyProgram(const std::vector<std::string>& argv, const std::string& directory,
               const PtyStart& start);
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

    // Whether the program started on its terminal.
    bool started() const { return pid_ > 0 && master_ >= 0; }
    // The terminal's side this process holds, for a caller that waits on it beside descriptors
    // of its own; -1 once closed.
    int terminal() const { return master_; }
    // Reads what the program wrote within `timeout_ms`; false once the terminal is closed.
    bool read_output(int timeout_ms) { return pump(timeout_ms); }

    void resize(int columns, int rows);
    // Closes the terminal, as closing its window does.
    void hang_up();
    pid_t pid() const { return pid_; }

    // Waits for the program to end; its wait status, or nothing when it did not end in time.
    std::optional<int> wait_exit(int timeout_ms = give_up_ms);

  private:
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
