// The model of the console window since it was last cleared: its cells, the cursor, the
// colour of the whole window and its title. It is what lets a colour command recolour text
// already shown, what a resumed program repaints, and what tests read to see what a person
// sees.
//
// Text is code page 852. Printing follows a terminal with automatic margins: a character in
// the last column leaves the cursor there with a wrap pending, and the next printable
// character goes to the start of the next line. At the bottom the window scrolls up.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The window's colours. Each colour command recolours the whole window.
enum class Colour {
    normal,  // the terminal's own colours ("COLOR 07")
    red,     // bright red text ("COLOR 0C")
    green,   // green text ("COLOR 02")
    yellow,  // bright yellow text ("COLOR 0E")
};

// A window's size in character cells.
struct WindowSize {
    int width;
    int height;
};

// The size taken for a window whose size cannot be learned: the classic console's.
inline constexpr WindowSize fallback_window_size{80, 25};

class ScreenModel {
  public:
    ScreenModel(int width = fallback_window_size.width, int height = fallback_window_size.height);

    int width() const { return width_; }
    int height() const { return height_; }

    // What printing one byte does to the window.
    enum class Effect {
        character,  // a glyph was put at the cursor (after a line wrap when `wrapped`)
        new_line,   // "\n": start of the next line, scrolling at the bottom
        carriage_return,
        back,  // "\b": one column back, unless at the start of the line
        tab,   // "\t": to the next tab stop (every 8 columns), at most the last column
        bell,  // "\a": nothing on the window
    };
    struct Change {
        Effect effect;
        bool wrapped = false;  // the character first went to the start of the next line
        int columns = 0;       // how far a tab moved the cursor
    };
    Change put(unsigned char byte);
    // The bytes put() acts on rather than showing their glyphs: one of the Effects above.
    static constexpr std::string_view control_bytes{"\n\r\b\a\t"};
    static constexpr bool is_control(unsigned char byte) {
        // All of them lie below 14, where most bytes of a text are not.
        return byte < 14 && control_bytes.find(static_cast<char>(byte)) != std::string_view::npos;
    }
    // Puts the leading bytes of `text` that are all glyphs (no control byte of put's list)
    // and fit on the cursor's row, as put() would one by one, and returns how many it put.
    // Puts none while a wrap is pending.
    std::size_t put_glyphs(std::string_view text);
    // Takes `text`, glyphs and line ends only and ending with a line end, as putting it would
    // leave the window except for its glyphs, which are not kept: the caller has made sure
    // that what it prints next scrolls all of them out of the window. `rows` is how many rows
    // the text moves the cursor down, line ends and wraps together.
    void pass_over(std::string_view text, std::size_t rows);

    void clear();
    void resize(int width, int height);
    void set_colour(Colour colour) { colour_ = colour; }
    void set_title(std::string_view text) { title_ = text; }

    // Reading the model.
    Colour colour() const { return colour_; }
    const std::string& title() const { return title_; }  // code page 852
    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    bool wrap_pending() const { return wrap_pending_; }
    int bells() const { return bells_; }
    // Row `row` in code page 852, blanks at its end cut off.
    std::string row(int row) const;
    // For tests: everything printed since keep_transcript(true), code page 852, not emptied
    // by clear(). Kept only when asked for, so that a long run does not grow without bound.
    void keep_transcript(bool keep) { keeps_transcript_ = keep; }
    bool keeps_transcript() const { return keeps_transcript_; }
    const std::string& transcript() const { return transcript_; }

  private:
    void new_line();
    // Row `row` of the window: the rows are a ring whose top is rows_[top_], so that
    // scrolling moves no row and allocates nothing.
    std::string& line(int row) { return rows_[static_cast<std::size_t>((top_ + row) % height_)]; }
    const std::string& line(int row) const {
        return rows_[static_cast<std::size_t>((top_ + row) % height_)];
    }

    int width_;
    int height_;
    std::vector<std::string> rows_;
    int top_ = 0;
    int row_ = 0;
    int column_ = 0;
    bool wrap_pending_ = false;
    int bells_ = 0;
    Colour colour_ = Colour::normal;
    std::string title_;
    bool keeps_transcript_ = false;
    std::string transcript_;
};

}  // namespace platform
