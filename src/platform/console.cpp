// The console: keeps the screen model and renders every change for the attached device.
//
// Escape sequences written to a terminal:
//   ESC [ H              cursor home
//   ESC [ 2 J            clear the visible window (the scrollback stays)
//   ESC [ K              clear to the end of the line (when repainting a row)
//   ESC [ n C            cursor n columns right (a tab)
//   ESC [ r ; c H        cursor to row r, column c (after a repaint)
//   ESC [ 0 ; n m        colours: 0 the terminal's own, 91 bright red, 32 green, 93 bright yellow
//   ESC ] 2 ; text ESC \ window title
// Line ends are written as CR LF, since the terminal does no output translation in raw mode,
// and a line that wraps gets an explicit CR LF, so the terminal and the model always agree.
#include "platform/console.hpp"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/byte_scan.hpp"
#include "platform/cp852.hpp"
#include "platform/standard_output.hpp"

namespace platform {
namespace {

// Rendered output is written once this much of it is pending, so that a long listing streams
// to the terminal and memory stays flat; otherwise it waits for the next key read.
constexpr std::size_t pending_limit = 64 * 1024;

struct Console {
    ScreenModel model;
    ConsoleDevice* device = nullptr;
    std::string pending;         // rendered bytes not yet written
    std::vector<char> rendered;  // a long text's rows, rendered a piece at a time
    bool second_byte_expected = false;
};

Console& console() {
    static Console the_console;
    return the_console;
}

ConsoleDevice::Output output_kind() {
    return console().device ? console().device->output() : ConsoleDevice::Output::none;
}

bool to_terminal() {
    return output_kind() == ConsoleDevice::Output::terminal;
}

const char* colour_sequence(Colour colour) {
    switch (colour) {
        case Colour::red:
            return "\x1b[0;91m";
        case Colour::green:
            return "\x1b[0;32m";
        case Colour::yellow:
            return "\x1b[0;93m";
        case Colour::normal:
            break;
    }
    return "\x1b[0m";
}

// The UTF-8 form of every code page 852 glyph, made once.
struct GlyphBytes {
    char bytes[4];
    unsigned char size;
};
const std::array<GlyphBytes, 256>& glyph_bytes() {
    static const std::array<GlyphBytes, 256> table = [] {
        std::array<GlyphBytes, 256> made{};
        for (std::size_t byte = 0; byte < made.size(); ++byte) {
            std::string utf8;
            append_utf8(utf8, cp852_glyphs[byte]);
            made[byte].size = static_cast<unsigned char>(utf8.copy(made[byte].bytes, 4));
        }
        return made;
    }();
    return table;
}

void render_glyph(std::string& out, unsigned char byte) {
    const GlyphBytes& glyph = glyph_bytes()[byte];
    out.append(glyph.bytes, glyph.size);
}

// Glyphs in a row: runs of printable ASCII, which is its own UTF-8, go out whole.
void render_glyphs(std::string& out, std::string_view text) {
    while (!text.empty()) {
        const std::size_t plain = printable_ascii_prefix(text);
        out.append(text.data(), plain);
        text.remove_prefix(plain);
        if (text.empty()) break;
        render_glyph(out, static_cast<unsigned char>(text.front()));
        text.remove_prefix(1);
    }
}

// The whole window from the model: colour, every row, the cursor.
void render_repaint(std::string& out, const ScreenModel& model) {
    out += colour_sequence(model.colour());
    out += "\x1b[H";
    for (int row = 0; row < model.height(); ++row) {
        const std::string text = model.row(row);
        for (const char byte : text) render_glyph(out, static_cast<unsigned char>(byte));
        if (static_cast<int>(text.size()) < model.width()) out += "\x1b[K";
        if (row + 1 < model.height()) out += "\r\n";
    }
    out += "\x1b[" + std::to_string(model.cursor_row() + 1) + ";" +
           std::to_string(model.cursor_column() + 1) + "H";
}

void render_change(std::string& out, ScreenModel::Change change, unsigned char byte,
                   bool terminal) {
    using Effect = ScreenModel::Effect;
    switch (change.effect) {
        case Effect::character:
            if (change.wrapped && terminal) out += "\r\n";
            render_glyph(out, byte);
            return;
        case Effect::new_line:
            out += terminal ? "\r\n" : "\n";
            return;
        case Effect::carriage_return:
            out += '\r';
            return;
        case Effect::back:
            out += '\b';
            return;
        case Effect::tab:
            if (!terminal) {
                out += '\t';
            } else if (change.columns > 0) {
                out += "\x1b[" + std::to_string(change.columns) + "C";
            }
            return;
        case Effect::bell:
            if (terminal) out += '\a';
            return;
    }
}

// Where the part of `text` ends whose rows the rest of it scrolls out of the window again:
// behind the line end that has a whole window's rows of line ends after it. 0 when there is
// no such part.
std::size_t hidden_part(std::string_view text, int height) {
    std::size_t end = text.size();
    for (int line_ends = 0; line_ends <= height; ++line_ends) {
        if (end == 0) return 0;
        end = text.rfind('\n', end - 1);
        if (end == std::string_view::npos) return 0;
    }
    return end + 1;
}

// The room render_rows needs for `size` bytes: three bytes a glyph, and CR LF for a line end
// or a wrap, which may follow every glyph.
constexpr std::size_t rows_room(std::size_t size) {
    return 5 * size;
}

// Renders `text` at `to` as putting it byte by byte renders it, starting at `column` of a
// row (`wrap_pending` as the model has it); counts in `rows` the rows it moves the cursor
// down and leaves `column` and `wrap_pending` as they end. Returns where the rendering ends,
// or nothing when the text holds a control byte other than the line end (one that moves the
// cursor within a row or rings): such text is not rendered here.
std::optional<char*> render_rows(char* to, std::string_view text, bool terminal, int width,
                                 int& column, bool& wrap_pending, std::size_t& rows) {
    const auto& glyphs = glyph_bytes();
    while (!text.empty()) {
        // Printable ASCII that fits the row, which is its own UTF-8, goes out as it is; the
        // byte behind it is taken at once.
        if (!wrap_pending) {
            const auto room = static_cast<std::size_t>(width - column);
            const std::size_t plain = printable_ascii_prefix(text.substr(0, room));
            if (plain > 0) {
                std::memcpy(to, text.data(), plain);
                to += plain;
                text.remove_prefix(plain);
                column += static_cast<int>(plain);
                if (column == width) {
                    column = width - 1;
                    wrap_pending = true;
                }
                if (text.empty()) break;
            }
        }
        const auto byte = static_cast<unsigned char>(text.front());
        text.remove_prefix(1);
        if (byte != '\n' && ScreenModel::is_control(byte)) return std::nullopt;
        if (byte == '\n' || wrap_pending) {
            // A line end is CR LF for a terminal and LF for text; a wrap is CR LF for a
            // terminal, and nothing for text, which wraps only where its reader does.
            if (terminal) *to++ = '\r';
            if (terminal || byte == '\n') *to++ = '\n';
            ++rows;
            column = 0;
            wrap_pending = false;
            if (byte == '\n') continue;
        }
        const GlyphBytes& glyph = glyphs[byte];
        std::memcpy(to, glyph.bytes, glyph.size);
        to += glyph.size;
        if (++column == width) {
            column = width - 1;
            wrap_pending = true;
        }
    }
    return to;
}

// Prints the leading part of `text` that scrolls away before the text ends without keeping
// its glyphs in the model, which is most of a long listing, and returns the rest. The bytes
// rendered are those that printing it byte by byte renders; the model ends as it would.
// (Listing budget, 8 times `cat FILE`: with every glyph put in the model, a listing of
// 1,000,000 entries took 156 ms of processor time against 36.)
std::string_view pass_over_hidden_part(Console& c, ConsoleDevice::Output kind,
                                       std::string_view text) {
    const std::string_view hidden = text.substr(0, hidden_part(text, c.model.height()));
    if (hidden.empty()) return text;
    int column = c.model.cursor_column();
    bool wrap_pending = c.model.wrap_pending();
    std::size_t rows = 0;
    // Rendered a piece of whole lines at a time and written straight through, behind what
    // was pending. A piece that cannot be rendered here, and all behind it, is left to be
    // printed byte by byte.
    constexpr std::size_t piece_size = 16 * 1024;
    c.rendered.resize(rows_room(piece_size));
    std::size_t done = 0;
    while (done < hidden.size()) {
        std::string_view piece = hidden.substr(done, piece_size);
        if (done + piece.size() < hidden.size()) {
            const auto last_line_end = piece.rfind('\n');
            if (last_line_end == std::string_view::npos) break;  // a line longer than a piece
            piece = piece.substr(0, last_line_end + 1);
        }
        std::size_t piece_rows = rows;
        const auto end =
            render_rows(c.rendered.data(), piece, kind == ConsoleDevice::Output::terminal,
                        c.model.width(), column, wrap_pending, piece_rows);
        if (!end) break;
        if (kind != ConsoleDevice::Output::none) {
            if (done == 0) flush_console();
            c.device->write(std::string_view(c.rendered.data(),
                                             static_cast<std::size_t>(*end - c.rendered.data())));
        }
        rows = piece_rows;
        done += piece.size();
    }
    if (done == 0) return text;
    c.model.pass_over(hidden.substr(0, done), rows);
    return text.substr(done);
}

}  // namespace

void print(std::string_view text) {
    Console& c = console();
    const auto kind = output_kind();
    text = pass_over_hidden_part(c, kind, text);
    while (!text.empty()) {
        // Glyphs that fit on the row go in as one run; control bytes and wraps one by one.
        const std::size_t run = c.model.put_glyphs(text);
        if (run > 0) {
            if (kind != ConsoleDevice::Output::none) render_glyphs(c.pending, text.substr(0, run));
            text.remove_prefix(run);
            continue;
        }
        const auto byte = static_cast<unsigned char>(text.front());
        const auto change = c.model.put(byte);
        if (kind != ConsoleDevice::Output::none) {
            render_change(c.pending, change, byte, kind == ConsoleDevice::Output::terminal);
        }
        text.remove_prefix(1);
    }
    if (c.pending.size() >= pending_limit) flush_console();
}

void print_format(const char* format, ...) {
    // Most texts fit the buffer on the stack; a longer one is formatted again in its size.
    char buffer[1024];
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list copy;
    va_copy(copy, arguments);
    const int size = std::vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (size > 0 && static_cast<std::size_t>(size) < sizeof buffer) {
        print(std::string_view(buffer, static_cast<std::size_t>(size)));
    } else if (size > 0) {
        std::vector<char> text(static_cast<std::size_t>(size) + 1);
        std::vsnprintf(text.data(), text.size(), format, arguments);
        print(std::string_view(text.data(), static_cast<std::size_t>(size)));
    }
    va_end(arguments);
}

void flush_console() {
    Console& c = console();
    if (c.device && !c.pending.empty()) c.device->write(c.pending);
    c.pending.clear();
}

unsigned char read_key() {
    flush_console();
    if (!console().device) throw InputClosed{};
    return console().device->next_key();
}

void wait_for_key() {
    read_key();
}

bool second_byte_expected() {
    return console().second_byte_expected;
}

void expect_second_byte(bool expected) {
    console().second_byte_expected = expected;
}

void clear_screen() {
    console().model.clear();
    if (to_terminal()) console().pending += "\x1b[H\x1b[2J";
}

void set_colour(Colour colour) {
    console().model.set_colour(colour);
    if (to_terminal()) render_repaint(console().pending, console().model);
}

void set_title(std::string_view text) {
    console().model.set_title(text);
    if (!to_terminal()) return;
    std::string& out = console().pending;
    out += "\x1b]2;";
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        if (code == 0x10 || (code >= 0x20 && code != 0x7F)) render_glyph(out, code);
    }
    out += "\x1b\\";
}

const ScreenModel& screen() {
    return console().model;
}

void attach_console(ConsoleDevice* device, int width, int height, bool keep_transcript) {
    Console& c = console();
    c.pending.clear();
    c.device = device;
    c.second_byte_expected = false;
    c.model = ScreenModel(width, height);
    c.model.keep_transcript(keep_transcript);
}

void resize_console(int width, int height) {
    console().model.resize(width, height);
    repaint_console();
}

void repaint_console() {
    if (to_terminal()) render_repaint(console().pending, console().model);
    const std::string title = console().model.title();
    if (!title.empty()) set_title(title);
    flush_console();
}

std::string in_colour(std::string_view text, Colour colour) {
    return colour_sequence(colour) + std::string(text) + colour_sequence(Colour::normal);
}

}  // namespace platform
