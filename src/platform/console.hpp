// The console as the screens see it: a window of code page 852 text, keys read one byte at a
// time without echo, and the console commands (clear, colour, title, wait for a key).
//
// Screens print code page 852 bytes and read key codes (see keys.hpp); they never see
// an escape sequence, a file descriptor or UTF-8. Whatever is printed is kept in the screen
// model; output is buffered and reaches the terminal before every key read, and whenever
// 64 KB of it are pending, so that long output streams.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/screen_model.hpp"
#include "platform/system.hpp"

namespace platform {

// Thrown by read_key when input has ended (the terminal hung up, stdin closed, a test ran
// out of keys). The program ends; every file on the way out is closed by its owner.
struct InputClosed {};

// Prints code page 852 text: "\n" starts a new line, "\b" moves one column back, "\a"
// sounds the bell, "\t" moves to the next tab stop; other bytes show as their glyphs.
void print(std::string_view text);

// printf-style printing of code page 852 text.
void print_format(const char* format, ...) TRELVIK_PRINTF_FORMAT(1, 2);

// Waits for a key and returns its key code, without echo.
unsigned char read_key();

// Waits for one key press and prints nothing.
void wait_for_key();

// Whether a reader of typed text (the line editor, and the key read between two lines) took
// the prefix of a function or cursor key whose second byte has not come yet: that byte is
// then dropped, not typed. The mark lasts from one line to the next, for the whole run of the
// console, and starts cleared with it.
bool second_byte_expected();
void expect_second_byte(bool expected);

// Clears the window and homes the cursor; the colour stays.
void clear_screen();

// Sets the colour of the whole window, text already shown included.
void set_colour(Colour colour);

// Sets the window title. The text is code page 852; byte 0x10 shows as ►, and control bytes
// are dropped, so no text can end the title early or reach the terminal as a command.
void set_title(std::string_view text);

// What the window shows now.
const ScreenModel& screen();

// Where keys come from and where output goes: the real terminal, or a test's script.
class ConsoleDevice {
  public:
    enum class Output {
        none,      // nothing is written (the screen model alone)
        text,      // plain UTF-8 text without escape sequences (output to a pipe or file)
        terminal,  // UTF-8 text and escape sequences for a terminal
    };

    virtual ~ConsoleDevice() = default;
    virtual Output output() const = 0;
    // Writes bytes rendered for this device.
    virtual void write(std::string_view bytes) = 0;
    // The next key code; throws InputClosed at end of input.
    virtual unsigned char next_key() = 0;
};

// Makes `device` the console's device (nullptr: none) with a fresh, empty window model.
// With `keep_transcript` (for tests) the model keeps everything printed.
void attach_console(ConsoleDevice* device, int width, int height, bool keep_transcript = false);

// For devices: the window changed size, or must be drawn again from the model (after the
// program was suspended and resumed). Both write through the device.
void resize_console(int width, int height);
void repaint_console();

// Writes the buffered output to the device now.
void flush_console();

}  // namespace platform
