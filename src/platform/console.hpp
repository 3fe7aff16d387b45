// The console as the screens see it: a window of code page 852 text, keys read one byte at a
// time without echo, and the console commands (clear, colour, title, wait for a key).
//
// Screens print code page 852 bytes and read key codes (see keys.hpp); they never see
// an escape sequence, a file descriptor or UTF-8. Whatever is printed is kept in the screen
// model; output is buffered and reaches the terminal before every key read, and whenever
// 64 KB of it are pending, so that long output streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Prints many rows, each as print() prints its text followed by "\n", made by the caller
// straight where the console renders them: a batch of rows of printable ASCII that fit the
// window goes to the device as it stands, with no copy. For listings of a whole dictionary,
// whose rows mostly scroll by. Nothing else is printed while a RowPrinter prints; finish()
// (or the end of the printer) prints what is left.
//     platform::RowPrinter printer;
//     char* row = printer.row();
//     for (...) row = printer.end_row(make_row_at(row));
//     printer.finish();
class RowPrinter {
  public:
    // The bytes a row may take at row(): its text, and whatever its maker writes past its end.
    static constexpr std::size_t row_room = 256;

    RowPrinter();
    ~RowPrinter() { finish(); }
    RowPrinter(const RowPrinter&) = delete;
    RowPrinter& operator=(const RowPrinter&) = delete;

    // Where the next row is made.
    char* row() const { return at_; }

    // Takes the row made at row(), which ends at `end`, and returns where the next one goes.
    // The row's bytes are looked at only when the batch is printed: read back at once, they
    // would wait for the stores that have just written them.
    char* end_row(char* end) {
        if (static_cast<std::size_t>(end - at_) > width_) plain_ = false;
        row_ends_[rows_++] = static_cast<std::uint32_t>(end - batch_.get());
        std::memcpy(end, line_end_, 2);
        at_ = end + line_end_size_;
        if (at_ >= batch_end_) print_batch();
        return at_;
    }

    void finish();

  private:
    void print_batch();
    bool render_batch();
    void write(std::string_view bytes);
    void update_model(std::size_t first, std::size_t end, std::size_t window_rows);
    std::string_view row_text(std::size_t row) const;
    std::size_t window_rows_of(std::size_t row) const;

    char* at_ = nullptr;
    char* batch_end_ = nullptr;
    std::size_t width_ = 0;
    char line_end_[2] = {'\n', '\n'};  // CR LF for a terminal, LF (its first byte) for text
    std::size_t line_end_size_ = 1;
    bool plain_ = true;      // no row of the batch is wider than the window
    bool all_plain_ = true;  // every row of the batch before went to the device as it was made
    std::size_t rows_ = 0;
    std::unique_ptr<char[]> batch_;
    std::unique_ptr<std::uint32_t[]> row_ends_;  // where each row's text ends in the batch
    std::unique_ptr<char[]> rendered_;           // rows rendered glyph by glyph, when needed
};

// Waits for a key and returns its key code, without echo.
unsigned char read_key();

// Waits for one key press and prints nothing.
void wait_for_key();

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
