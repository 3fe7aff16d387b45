// The real console: standard input and output as the console's device, one implementation
// per system (platform/posix/terminal.cpp, platform/windows/terminal.cpp).
//
// On POSIX systems, while a Terminal lives, a terminal on stdin is in raw mode (no echo, no
// line buffering, no flow control, no CR/LF translation; CTRL+C and CTRL+\ still signal) and
// the title the terminal had is saved. Every change is undone, in reverse order, on every way
// out: the destructor, end of input, SIGINT, SIGTERM, SIGHUP, SIGQUIT (restore, then die of
// the same signal) and crash signals (restore from the handler, then die as before). CTRL+Z
// suspends with the terminal restored; on resume raw mode comes back and the window is
// repainted from the model. A resize is noticed and the model follows. Signal handlers only
// record the signal (or, for a crash, restore with async-signal-safe calls); the work happens
// in next_key(), where the program waits for input.
//
// On Windows the console's modes, code pages, title and colours are saved and put back on
// every way out (the destructor, CTRL+C, closing the window, a crash); keys arrive as the
// same codes, and a new window size repaints the window.
//
// With stdin not a terminal (a pipe), bytes are read as they come and decoded the same way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/console.hpp"
#include "platform/key_decoder.hpp"

namespace platform {

class Terminal final : public ConsoleDevice {
  public:
    // Takes over stdin and stdout and attaches itself as the console's device.
    Terminal();
    ~Terminal() override {
        flush_console();
        restore();
        attach_console(nullptr, fallback_window_size.width, fallback_window_size.height);
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    Output output() const override { return output_is_terminal_ ? Output::terminal : Output::text; }
    void write(std::string_view bytes) override;
    unsigned char next_key() override;

    // Undoes every change made to the terminal; safe to run more than once.
    void restore();

  private:
    void enter();
    // Acts on what arrived besides keys: signals, or on Windows a new window size.
    void handle_signals();
    void suspend();

    bool input_is_terminal_;
    bool output_is_terminal_;
    bool shows_title_;
    bool input_ended_ = false;
    KeyDecoder decoder_;
    std::string keys_;                         // decoded keys not yet delivered
    std::vector<std::function<void()>> undo_;  // run in reverse by restore()
};

}  // namespace platform
