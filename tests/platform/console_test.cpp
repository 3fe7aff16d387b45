// What the console writes to a terminal for what the screens do.
#include "platform/console.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp852.hpp"

namespace {

// Keeps each write as its own entry, so a test can check how the output was split as well as the
// whole that all() joins. Its key is ready at once, so waiting for one does not block a test.
class RecordingDevice final : public platform::ConsoleDevice {
  public:
    explicit RecordingDevice(Output kind) : kind_(kind) {}
    Output output() const override { return kind_; }
    void write(std::string_view bytes) override { writes.emplace_back(bytes); }
    unsigned char next_key() override { return 'k'; }

    std::string all() const {
        std::string out;
        for (const auto& w : writes) out += w;
        return out;
    }
    std::vector<std::string> writes;

  private:
    Output kind_;
};

class ConsoleTest : public ::testing::Test {
  protected:
    // Detached here because the device is destroyed with the fixture, after TearDown, and the
    // console would otherwise keep a pointer to it.
    void TearDown() override { platform::attach_console(nullptr, 80, 25); }
    RecordingDevice& attach(platform::ConsoleDevice::Output kind, int width = 80, int height = 25) {
        device_ = std::make_unique<RecordingDevice>(kind);
        platform::attach_console(device_.get(), width, height);
        return *device_;
    }

  private:
    std::unique_ptr<RecordingDevice> device_;
};

using Output = platform::ConsoleDevice::Output;

TEST_F(ConsoleTest, OutputIsHeldUntilTheProgramWaitsForAKey) {
    auto& terminal = attach(Output::terminal);
    platform::clear_screen();
    platform::print("1 - Opcje\n");
    platform::print_format("%2u - %s\n", 7u, "Zwierz\xA9ta.dat");
    EXPECT_TRUE(terminal.writes.empty());
    EXPECT_EQ(platform::read_key(), 'k');
    ASSERT_EQ(terminal.writes.size(), 1u);  // the whole screen in one write
    EXPECT_EQ(terminal.all(), "\x1b[H\x1b[2J1 - Opcje\r\n 7 - Zwierzęta.dat\r\n");
}

TEST_F(ConsoleTest, TextIsUtf8WithTheConsolesSigns) {
    auto& terminal = attach(Output::terminal);
    // The bytes 0x01, 0x10 and 0x11 come out as the signs code page 852 shows for them and are not
    // passed on as control codes.
    platform::print("  \x01 DOBRZE \x01\n  \x11 ŹLE \x10\n══"_cp852);
    platform::flush_console();
    EXPECT_EQ(terminal.all(), "  ☺ DOBRZE ☺\r\n  ◄ ŹLE ►\r\n══");
}

TEST_F(ConsoleTest, AWrappedLineGetsAnExplicitLineEnd) {
    auto& terminal = attach(Output::terminal);
    // The 80 letters fill the row, so the b begins the next one after a written CR LF. The tab
    // then goes from column 1 to column 8, counted from 0, as a cursor move of 7 instead of
    // blanks.
    platform::print(std::string(80, 'a') + "b\tc");
    platform::flush_console();
    EXPECT_EQ(terminal.all(), std::string(80, 'a') + "\r\nb\x1b[7Cc");
}

TEST_F(ConsoleTest, AColourRepaintsTheWholeWindowFromTheModel) {
    auto& terminal = attach(Output::terminal, 80, 3);
    platform::print("Pies\nKot");
    platform::flush_console();
    terminal.writes.clear();
    platform::set_colour(platform::Colour::red);
    platform::flush_console();
    // Each row is followed by an erase to its end, so nothing older shows after the text. No line
    // end follows the last row, as it would scroll the window. The cursor then returns to row 2,
    // column 4, counted from 1, just past Kot.
    EXPECT_EQ(terminal.all(), "\x1b[0;91m\x1b[HPies\x1b[K\r\nKot\x1b[K\r\n\x1b[K\x1b[2;4H");
    for (const auto& [colour, sequence] : {std::pair{platform::Colour::green, "\x1b[0;32m"},
                                           {platform::Colour::yellow, "\x1b[0;93m"},
                                           {platform::Colour::normal, "\x1b[0m"}}) {
        terminal.writes.clear();
        platform::set_colour(colour);
        platform::flush_console();
        // Searching backwards from position 0 can match only at the start, so the colour must come
        // before anything repainted.
        EXPECT_EQ(terminal.all().rfind(sequence, 0), 0u) << sequence;
    }
}

TEST_F(ConsoleTest, TitlesShowPolishLettersAndDropControlBytes) {
    auto& terminal = attach(Output::terminal);
    // The typed part of a title can hold anything; nothing of it may end the title early.
    platform::set_title("Trelvik v 2.1  Menu \x10 Słownik: a\x1b]0;x\a&|<>\n"_cp852);
    platform::flush_console();
    // ESC, BEL and the line end are dropped, so the typed "]0;x" stays as plain characters and
    // only the final ESC and backslash close the title. The byte 0x10 counts as a sign and becomes
    // ►.
    EXPECT_EQ(terminal.all(), "\x1b]2;Trelvik v 2.1  Menu ► Słownik: a]0;x&|<>\x1b\\");
    // The model keeps the title's bytes as they were given; they are filtered and converted only
    // on the way to the terminal.
    EXPECT_EQ(platform::screen().title(),
              std::string("Trelvik v 2.1  Menu \x10 Słownik: a\x1b]0;x\a&|<>\n"_cp852));
}

TEST_F(ConsoleTest, PlainTextWhenTheOutputIsNoTerminal) {
    auto& pipe = attach(Output::text);
    platform::set_title("T");
    platform::clear_screen();
    platform::set_colour(platform::Colour::red);
    platform::print("Zażółć\n\a"_cp852 + std::string(81, 'x'));
    platform::flush_console();
    // The title, the clearing, the colour and the bell leave no bytes here. The line end stays a
    // bare LF, and the row of 81 is not broken at 80 columns.
    EXPECT_EQ(pipe.all(), "Zażółć\n" + std::string(81, 'x'));
}

// A long listing reaches the terminal while it is printed, in writes of about 64 KB, and the
// program keeps no more of it than that.
TEST_F(ConsoleTest, LongOutputStreamsWithoutWaitingForAKey) {
    auto& terminal = attach(Output::terminal);
    const std::string row = "   1 | Cat                              | Ok\n";
    std::size_t printed = 0;
    for (int i = 0; i < 10'000; ++i) {
        platform::print(row);
        printed += row.size() + 1;  // the line end goes out as CR LF
    }
    ASSERT_GT(terminal.writes.size(), 5u);
    for (const auto& written : terminal.writes) {
        // A write goes out after the print that brings the held output to 64 KB, so it can pass
        // that mark by less than one row and its added CR.
        EXPECT_GE(written.size(), 64u * 1024);
        EXPECT_LT(written.size(), 64u * 1024 + row.size() + 1);
    }
    // What is left after the last full write is still held and has to be flushed before the sizes
    // can agree.
    platform::flush_console();
    EXPECT_EQ(terminal.all().size(), printed);
    EXPECT_EQ(platform::screen().transcript(), "");
}

// Most of a long text scrolls out of the window before the text ends: the console renders
// that part without keeping its glyphs. What reaches the device and where the window ends
// must be exactly what printing the text in short pieces gives.
TEST_F(ConsoleTest, ALongTextPrintsAsItsShortPiecesDo) {
    // The number at the start of each line makes the rows differ, so a lost, repeated or moved one
    // shows in the comparison.
    const auto lines = [](int count, const std::string& line) {
        std::string text;
        for (int i = 0; i < count; ++i) text += std::to_string(i) + line + "\n";
        return text;
    };
    // The counts are chosen against a window of 25 rows. In "rows of the whole width" the lines
    // from 10 on have 2 digits and 78 letters, exactly 80 columns, so the row is full when its
    // line end comes.
    const struct {
        const char* name;
        std::string before;  // printed first, in the same way for both
        std::string text;
    } cases[] = {
        {"short rows", "", lines(200, " | Cat | Ok")},
        {"rows of the whole width", "", lines(100, std::string(78, 'w'))},
        {"rows that wrap", "", lines(100, std::string(170, 'r'))},
        {"Polish letters and signs", "", lines(100, " \x01 Zaż\xA2\x88\x86 \xCD\xCD \x10")},
        {"from the middle of a row", std::string(70, 'm'), lines(60, std::string(20, 'y'))},
        {"with a wrap pending", std::string(80, 'p'), lines(60, " | x")},
        {"a tab in the part that scrolls away", "", "\t" + lines(60, " | x")},
        {"a bell and a backspace far into the part that scrolls away", "",
         lines(2000, " | x") + "\a\b" + lines(2000, " | y")},
        {"a line longer than the pieces it is rendered in", "",
         lines(30, "") + std::string(40'000, 'z') + lines(30, "")},
        {"a carriage return in the last rows", "", lines(60, " | x") + "ab\rc\n"},
        {"just one window of rows more", "", lines(26, "")},
        {"rows of every length", "",
         [] {
             std::string text;
             // The lengths pass 80, 160 and 240, so rows that fill the window exactly and rows one
             // longer both occur. The tail has no line end, so the cursor stays in its row.
             for (int length = 0; length < 250; ++length) text += std::string(length, 'L') + "\n";
             return text + "tail";
         }()},
        // Past the pieces the hidden part is rendered in, with a row in a later piece that
        // cannot be rendered there.
        {"rows of many batches", "", lines(12'000, std::string(60, 'b'))},
        {"a Polish letter in a later batch, and batches after it", "",
         lines(6'000, std::string(60, 'b')) + "Zaż\n"_cp852 + lines(12'000, std::string(60, 'b'))},
        {"a tab in a later batch", "", lines(6'000, std::string(60, 'b')) + "a\tb\n"},
        {"a row wider than the window in a later batch", "",
         lines(6'000, std::string(60, 'b')) + std::string(100, 'w') + "\n" + lines(50, "")},
        {"rows that wrap, then a tab, then short rows", "",
         lines(100, std::string(100, 'w')) + "a\tb\n" + lines(10, "x")},
        {"rows of Polish letters that wrap, among plain rows", "",
         lines(40, std::string(90, '\xA5')) + lines(40, " | x") +
             lines(3, std::string(90, '\xA5'))},
        {"a carriage return and a line end within a row", "", lines(60, " | x\r\n")},
        {"an empty row from the middle of a row", std::string(70, 'm'), "\n" + lines(60, "x")},
    };
    // Narrow windows too: rows that fit 80 columns wrap there.
    const struct {
        Output kind;
        // The 12,000 rows of 60 letters show why these widths differ: with their numbers they take
        // 61 to 65 columns. At 65 they all fit, at 64 those from 10,000 on wrap, and at 40 every
        // one wraps.
        int width;
    } windows[] = {{Output::terminal, 80}, {Output::text, 80},     {Output::none, 80},
                   {Output::terminal, 65}, {Output::terminal, 64}, {Output::terminal, 40}};
    for (const auto& window : windows) {
        const Output kind = window.kind;
        const int width = window.width;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (kind == Output::terminal ? ", terminal" : "") +
                         ", " + std::to_string(width) + " columns");
            struct Printed {
                std::string bytes;
                std::vector<std::string> rows;
                int cursor_row, cursor_column;
                bool wrap_pending;
                std::string transcript;
                int bells;
            };
            enum class Way { whole, pieces };
            const auto print_text = [&](Way way) {
                auto& device = attach(kind);
                // attach() has already attached the device at 80 by 25; this second call sets the
                // width under test. The comparison counts on each attach starting from an empty
                // window.
                platform::attach_console(&device, width, 25, true);
                platform::print(c.before);
                if (way == Way::whole) {
                    platform::print(c.text);
                } else {
                    // A line at a time: never a window of line ends in one print.
                    std::size_t at = 0;
                    while (at < c.text.size()) {
                        // The last piece may have no line end: find then gives npos, min turns it
                        // into the size, and at ends one past the size, which stops the loop. For
                        // "a\nb" the pieces are "a\n" and "b".
                        const std::size_t end = std::min(c.text.find('\n', at), c.text.size());
                        platform::print(std::string_view(c.text).substr(at, end + 1 - at));
                        at = end + 1;
                    }
                }
                platform::flush_console();
                const auto& model = platform::screen();
                // The results are copied, since the next call replaces the device and changes the
                // screen they are read from.
                Printed printed{device.all(),         {},
                                model.cursor_row(),   model.cursor_column(),
                                model.wrap_pending(), model.transcript(),
                                model.bells()};
                for (int row = 0; row < model.height(); ++row)
                    printed.rows.push_back(model.row(row));
                return printed;
            };
            const Printed pieces = print_text(Way::pieces);
            const Printed whole = print_text(Way::whole);
            EXPECT_EQ(whole.bytes, pieces.bytes);
            EXPECT_EQ(whole.rows, pieces.rows);
            EXPECT_EQ(whole.cursor_row, pieces.cursor_row);
            EXPECT_EQ(whole.cursor_column, pieces.cursor_column);
            EXPECT_EQ(whole.wrap_pending, pieces.wrap_pending);
            EXPECT_EQ(whole.transcript, pieces.transcript);
            EXPECT_EQ(whole.bells, pieces.bells);
        }
    }
}

}  // namespace
