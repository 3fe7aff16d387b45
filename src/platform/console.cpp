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
#include <bit>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/byte_scan.hpp"
#include "platform/cp852.hpp"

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

// Glyphs in a row: runs of bytes that are their own UTF-8 go out whole.
void render_glyphs(std::string& out, std::string_view text) {
    const auto& glyphs = glyph_bytes();
    std::size_t begin = 0;
    std::size_t i = 0;
    // Eight bytes at a time while all of them are printable ASCII, which is its own UTF-8.
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        constexpr std::uint64_t ones = 0x0101010101010101ull;
        if ((word & ones * 0x80) != 0 || has_byte_below(word, 0x20) || has_byte(word, 0x7F)) {
            break;
        }
    }
    for (; i < text.size(); ++i) {
        const GlyphBytes& glyph = glyphs[static_cast<unsigned char>(text[i])];
        if (glyph.size == 1 && glyph.bytes[0] == text[i]) continue;
        out.append(text.data() + begin, i - begin);
        out.append(glyph.bytes, glyph.size);
        begin = i + 1;
    }
    out.append(text.data() + begin, text.size() - begin);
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

// How many of the bytes of `word`, from its first in memory, are printable ASCII (0x20 to
// 0x7E) before one that is not.
int printable_ascii_in_front(std::uint64_t word) {
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t tops = ones * 0x80;
    const std::uint64_t deletes = word ^ ones * 0x7F;
    // The top bit of a byte marks it: high, below 0x20, or 0x7F. A borrow may mark a byte
    // behind a marked one as well, never one in front of it.
    const std::uint64_t marked = (word & tops) | ((word - ones * 0x20) & ~word & tops) |
                                 ((deletes - ones) & ~deletes & tops);
    return marked == 0 ? 8 : std::countr_zero(marked) / 8;
}

// The room render_rows needs for `size` bytes: three bytes a glyph, and CR LF for a line end
// or a wrap, which may follow every glyph.
constexpr std::size_t rows_room(std::size_t size) {
    return 5 * size + 8;
}

#if defined(__SSE2__)
// Bit i set where byte i of the 64 at `bytes` is a line end (`line_ends`); `others` is not 0
// when one of them is neither that nor printable ASCII.
struct BlockBytes {
    std::uint64_t line_ends;
    unsigned others;
};
BlockBytes classify_64(const char* bytes) {
    __m128i others = _mm_setzero_si128();
    std::uint64_t line_ends = 0;
    for (int part = 0; part < 4; ++part) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const __m128i line_end = _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'));
        others = _mm_or_si128(others, _mm_andnot_si128(line_end, not_printable_16(v)));
        line_ends |= std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(line_end))}
                     << (16 * part);
    }
    return {line_ends, static_cast<unsigned>(_mm_movemask_epi8(others))};
}

// Renders the 64 bytes at `at` when they are printable ASCII and line ends only and every
// line among them fits its row, without a wrap: each line end becomes CR LF for a terminal
// and stays LF for text. Returns false, having rendered nothing, for any other block. Reads
// 128 bytes from `at`, and writes up to 64 more than it renders.
bool render_plain_block(const char* at, char*& to, bool terminal, int width, int& column,
                        std::size_t& rows) {
    const BlockBytes block = classify_64(at);
    if (block.others != 0) return false;
    if (block.line_ends == 0) {
        if (column + 64 >= width) return false;
        std::memcpy(to, at, 64);
        to += 64;
        column += 64;
        return true;
    }
    // Each line's bytes go as 64 at once, the next line's copy writing over what lies behind.
    char* out = to;
    const char* line = at;
    int line_start = -column;  // where the row of the first line began, relative to `at`
    std::size_t lines = 0;
    for (std::uint64_t ends = block.line_ends; ends != 0; ends &= ends - 1) {
        const int end = std::countr_zero(ends);
        if (end - line_start > width) return false;
        const auto length = static_cast<std::size_t>(at + end - line);
        std::memcpy(out, line, 64);
        out += length;
        if (terminal) *out++ = '\r';
        *out++ = '\n';
        line = at + end + 1;
        line_start = end + 1;
        ++lines;
    }
    const int tail = 64 - line_start;
    if (tail >= width) return false;
    std::memcpy(out, line, 64);
    to = out + tail;
    column = tail;
    rows += lines;
    return true;
}
#endif

// Renders `text` at `to` as putting it byte by byte renders it, starting at `column` of a
// row (`wrap_pending` as the model has it); counts in `rows` the rows it moves the cursor
// down and leaves `column` and `wrap_pending` as they end. Returns where the rendering ends,
// or nothing when the text holds a control byte that moves the cursor within a row or rings
// (the bytes below 14 that put() acts on, other than the line end): such text is not
// rendered here.
std::optional<char*> render_rows(char* to, std::string_view text, bool terminal, int width,
                                 int& column, bool& wrap_pending, std::size_t& rows) {
    const auto& glyphs = glyph_bytes();
    const char* at = text.data();
    const char* const end = at + text.size();
    // Past `plain` bytes of printable ASCII, copied already.
    const auto move_on = [&](int plain) {
        to += plain;
        at += plain;
        column += plain;
        if (column == width) {
            column = width - 1;
            wrap_pending = true;
        }
    };
    while (at < end) {
#if defined(__SSE2__)
        // Rows of printable ASCII that fit, as most are, 64 bytes at a time.
        if (!wrap_pending && end - at >= 128 &&
            render_plain_block(at, to, terminal, width, column, rows)) {
            at += 64;
            continue;
        }
#endif
        // Printable ASCII, which is its own UTF-8, sixteen or eight bytes at a time while
        // they fit the row: the bytes in front of the first other byte go out at once.
#if defined(__SSE2__)
        if (!wrap_pending && column + 16 <= width && end - at >= 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const auto marked = static_cast<unsigned>(_mm_movemask_epi8(not_printable_16(bytes)));
            const int plain = marked == 0 ? 16 : std::countr_zero(marked);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
            move_on(plain);
            if (plain == 16) continue;
        }
#endif
        if (!wrap_pending && column + 8 <= width && end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, sizeof word);
            const int plain = printable_ascii_in_front(word);
            std::memcpy(to, at, sizeof word);
            move_on(plain);
            if (plain == 8 || at == end) continue;
        }
        const auto byte = static_cast<unsigned char>(*at++);
        if (byte == '\r' || byte == '\b' || byte == '\a' || byte == '\t') return std::nullopt;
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
        std::memcpy(to, glyph.bytes, sizeof glyph.bytes);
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

// Puts glyphs and line ends in the model alone, as print() would.
void put_in_model(ScreenModel& model, std::string_view text) {
    while (!text.empty()) {
        std::size_t run = model.put_glyphs(text);
        if (run == 0) {
            model.put(static_cast<unsigned char>(text.front()));
            run = 1;
        }
        text.remove_prefix(run);
    }
}

// True when the `size` bytes at `text` are all printable ASCII (0x20 to 0x7E). They are
// looked at sixteen at a time: up to 15 bytes behind them must be readable.
bool printable_ascii(const char* text, std::size_t size) {
#if defined(__SSE2__)
    for (std::size_t at = 0; at < size; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at));
        auto others = static_cast<unsigned>(_mm_movemask_epi8(not_printable_16(bytes)));
        if (size - at < 16) others &= (1u << (size - at)) - 1;
        if (others != 0) return false;
    }
    return true;
#else
    return count_not_printable(std::string_view(text, size)) == 0;
#endif
}

// Rows made in a batch before it is printed: a screenful reaches the terminal long before a
// listing ends.
constexpr std::size_t row_batch_size = 256 * 1024;
// Rows rendered glyph by glyph are written in pieces of this size.
constexpr std::size_t rendered_piece_size = 64 * 1024;

}  // namespace

RowPrinter::RowPrinter()
    : width_(static_cast<std::size_t>(console().model.width())),
      // Behind the batch, room for the row that fills it, its line end, and 16 bytes that
      // are looked at.
      batch_(std::make_unique<char[]>(row_batch_size + row_room + 16)),
      // Each row takes at least its line end.
      row_ends_(std::make_unique_for_overwrite<std::uint32_t[]>(row_batch_size)) {
    at_ = batch_.get();
    batch_end_ = at_ + row_batch_size;
    if (to_terminal()) {
        line_end_[0] = '\r';
        line_end_size_ = 2;
    }
}

void RowPrinter::finish() {
    print_batch();
}

std::string_view RowPrinter::row_text(std::size_t row) const {
    const std::size_t start = row == 0 ? 0 : row_ends_[row - 1] + line_end_size_;
    return std::string_view(batch_.get() + start, row_ends_[row] - start);
}

// The window rows a row of glyphs takes from the start of a row, its line end included.
std::size_t RowPrinter::window_rows_of(std::size_t row) const {
    const std::size_t glyphs = row_text(row).size();
    return glyphs == 0 ? 1 : (glyphs + width_ - 1) / width_;
}

// A batch of rows that are printable ASCII, fit the window and begin at the start of a row
// goes to the device as it was made; any other is rendered row by row. After a batch with
// other rows the next is rendered row by row without a look at it first: rows that need
// rendering are seldom alone in a dictionary.
void RowPrinter::print_batch() {
    if (rows_ == 0) return;
    const ScreenModel& model = console().model;
    const std::string_view batch(batch_.get(), static_cast<std::size_t>(at_ - batch_.get()));
    if (all_plain_ && plain_ && model.cursor_column() == 0 && !model.wrap_pending() &&
        count_not_printable(batch) == rows_ * line_end_size_) {
        write(batch);
        update_model(0, rows_, rows_);
    } else {
        all_plain_ = render_batch();
    }
    at_ = batch_.get();
    rows_ = 0;
    plain_ = true;
}

// Renders the batch a row at a time, as print() renders its rows: a row of printable ASCII
// that fits goes as it is, any other glyph by glyph, and a row with a control byte, or the
// first row from the middle of a row, through print() itself. True when every row went as
// it is.
bool RowPrinter::render_batch() {
    bool all_plain = true;
    const ScreenModel& model = console().model;
    const bool terminal = line_end_size_ == 2;
    if (!rendered_) {
        rendered_ =
            std::make_unique_for_overwrite<char[]>(rendered_piece_size + rows_room(row_room + 1));
    }
    char* const rendered = rendered_.get();
    char* to = rendered;
    std::size_t first = 0;        // the first row not yet in the model
    std::size_t window_rows = 0;  // the window rows of those rows
    for (std::size_t row = 0; row < rows_; ++row) {
        const std::string_view text = row_text(row);
        // Every row but the first begins at the start of a row of the window.
        const bool at_row_start = row != 0 || (model.cursor_column() == 0 && !model.wrap_pending());
        if (at_row_start && text.size() <= width_ && printable_ascii(text.data(), text.size())) {
            // A short row in one copy of 64 bytes: the batch has room behind its last row.
            if (text.size() <= 64) {
                std::memcpy(to, text.data(), 64);
            } else {
                std::memcpy(to, text.data(), text.size());
            }
            std::memcpy(to + text.size(), line_end_, 2);
            to += text.size() + line_end_size_;
            ++window_rows;
        } else {
            all_plain = false;
            int column = 0;
            bool wrap_pending = false;
            std::size_t rows = 0;
            const std::optional<char*> end =
                !at_row_start || text.find('\n') != std::string_view::npos
                    ? std::nullopt
                    : render_rows(to, text, terminal, static_cast<int>(width_), column,
                                  wrap_pending, rows);
            if (end) {
                to = *render_rows(*end, "\n", terminal, static_cast<int>(width_), column,
                                  wrap_pending, rows);
                window_rows += rows;
            } else {
                write(std::string_view(rendered, static_cast<std::size_t>(to - rendered)));
                to = rendered;
                update_model(first, row, window_rows);
                print(std::string(text) + "\n");
                first = row + 1;
                window_rows = 0;
            }
        }
        if (to >= rendered + rendered_piece_size) {
            write(std::string_view(rendered, static_cast<std::size_t>(to - rendered)));
            to = rendered;
        }
    }
    write(std::string_view(rendered, static_cast<std::size_t>(to - rendered)));
    update_model(first, rows_, window_rows);
    return all_plain;
}

void RowPrinter::write(std::string_view bytes) {
    if (bytes.empty() || output_kind() == ConsoleDevice::Output::none) return;
    flush_console();
    console().device->write(bytes);
}

// Puts rows first to end of the batch, which take `window_rows` rows of the window from the
// start of a row, in the model as printing them would leave it: the last rows, those that
// fill the window again, glyph by glyph, and the rows before them passed over.
void RowPrinter::update_model(std::size_t first, std::size_t end, std::size_t window_rows) {
    ScreenModel& model = console().model;
    const auto height = static_cast<std::size_t>(model.height());
    std::size_t shown = end;
    std::size_t shown_rows = 0;
    while (shown > first && shown_rows < height) shown_rows += window_rows_of(--shown);
    if (window_rows > shown_rows) {
        std::string hidden;
        if (model.keeps_transcript()) {
            for (std::size_t row = first; row < shown; ++row) {
                hidden.append(row_text(row)).push_back('\n');
            }
        }
        model.pass_over(hidden, window_rows - shown_rows);
    }
    for (std::size_t row = shown; row < end; ++row) {
        put_in_model(model, row_text(row));
        model.put('\n');
    }
}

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

}  // namespace platform
