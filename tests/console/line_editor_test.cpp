/*
 * Runs edit_line() on scripted keys and checks the four things a caller can notice: how the line
 * ended, what the buffer holds, what the screen shows and how often the bell rang. Each test
 * describes a call with a Call, hands it to edit() with the keys, then looks at `line`, `result`
 * and the recorded screen. The buffer and the pending two-byte key last from one edit() to the
 * next, and several tests rest on that.
 */
#include "console/line_editor.hpp"

#include <cstring>
#include <string>

#include "platform/console.hpp"
#include "support/screen_test.hpp"

namespace {

using test::BACKSPACE;
using test::BACKTICK;
using test::ENTER;
using test::ESC;
using test::TAB;
using test::typed;

// The arguments of one call, as the program's screens pass them.
struct Call {
    // The capacity of the buffer with its closing zero byte, so 32 leaves room for 31 characters.
    // It must not exceed the size of the fixture's `line`.
    unsigned len = 32;
    // When false, a small letter in the first place is turned into a capital, Polish letters
    // included.
    bool keep_first = false;
    SearchPrompt search_prompt = SearchPrompt::none;
    bool digits_only = false;
    bool help_key = false;
    // Turns the letters after the first into small ones; the first follows keep_first alone.
    bool lower_rest = false;
};

const Call english_word{.len = 32, .lower_rest = true};
const Call dictionary_name{.len = 251, .keep_first = true};
const Call quiz_answer{.len = 32};
const Call answer_limit{.len = 32, .digits_only = true};
const Call dictionary_choice{.len = 6, .help_key = true};

// `line` is not cleared between calls, so a test can see what edit_line() does with the text of
// the call before.
class LineEditorTest : public test::ScreenTest {
  protected:
    // Runs one call on `line` with `script` as its keys; false when the keys ran out first.
    bool edit(const Call& call, std::string script) {
        // The keys have to be queued before run(), as edit_line() starts reading at once.
        keys(std::move(script));
        // When the keys run out, edit_line() never returns and the assignment is not reached:
        // `result` keeps its earlier value, while `line` shows what had been typed so far.
        return run([&] {
            result = edit_line(line, call.len,
                               {.keep_first = call.keep_first,
                                .search_prompt = call.search_prompt,
                                .digits_only = call.digits_only,
                                .help_key = call.help_key,
                                .lower_rest = call.lower_rest});
        });
    }

    // The buffer's text, UTF-8.
    std::string text() const { return test::utf8(line); }

    // As large as the greatest len used in these tests.
    char line[1000] = {};
    LineEnd result = LineEnd::cancelled;
};

TEST_F(LineEditorTest, KeepsAndConvertsTheTypedTextAsTheCallerAsks) {
    const struct {
        const char* name;
        Call call;
        std::string keys;
        std::string expected;  // in the buffer and on the screen
    } cases[] = {
        {"capital first, rest small", english_word, typed("hOUSE"), "House"},
        {"Polish capital first", english_word, typed("żABA"), "Żaba"},
        {"small ó first becomes Ó", quiz_answer, typed("ósmy DZIEŃ"), "Ósmy DZIEŃ"},
        {"as typed", dictionary_name, typed("moje Słówka 2!"), "moje Słówka 2!"},
        {"first kept, rest small", {.keep_first = true, .lower_rest = true}, typed("ŻABA"), "Żaba"},
        {"small first kept", {.keep_first = true, .lower_rest = true}, typed("żABA"), "żaba"},
        {"no letter first", quiz_answer, typed("1st"), "1st"},
        {"backtick without help", quiz_answer, BACKTICK + "a", "`a"},
        {"backspace erases", english_word, "ab" + BACKSPACE + "c", "Ac"},
        {"first again after erasing", english_word, "a" + BACKSPACE + "b", "B"},
        {"erased to the start", english_word, "ab" + BACKSPACE + BACKSPACE + "cD", "Cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The screen is cleared for each case, so that row 0 holds nothing but the echo of this
        // one.
        platform::clear_screen();
        ASSERT_TRUE(edit(c.call, c.keys + ENTER));
        EXPECT_EQ(result, LineEnd::entered);
        EXPECT_EQ(text(), c.expected);
        EXPECT_EQ(row(0), c.expected);
    }
    // A key that is converted, or a BACKSPACE, does not ring the bell while there is room.
    EXPECT_EQ(bells(), 0);
}

TEST_F(LineEditorTest, DropsEveryOtherByteSilently) {
    // Every key code but those that edit (ENTER, ESC, BACKSPACE) or start a two-byte key.
    std::string every_key;
    for (int value = 1; value < 256; ++value) {
        // 224 is the capital Ó of code page 852 and also the first byte of the cursor keys. Sent
        // here it would swallow a later byte, so it is missing from the keys and from the expected
        // text.
        if (value != 13 && value != 27 && value != 8 && value != 224) {
            every_key += static_cast<char>(value);
        }
    }
    std::string printable;
    for (char c = 32; c <= 126; ++c) printable += c;
    const std::string letters = test::cp852("ĄąĆćĘęŁłŃńÓóŚśŹźŻż");
    std::string kept_text;  // in the order of the keys: ASCII, then the letters by byte value
    // Going up by byte value gives the same order as every_key, so the kept text can be compared
    // as a whole.
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        if (printable.find(byte) != std::string::npos ||
            (letters.find(byte) != std::string::npos && value != 224)) {
            kept_text += byte;
        }
    }

    const struct {
        const char* name;
        Call call;
        std::string expected;  // code page 852
    } cases[] = {
        {"text", {.len = 1000, .keep_first = true}, kept_text},
        {"digits", {.len = 1000, .digits_only = true}, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The 112 bytes kept are far below the capacity of 1000, so the dropped keys meet a buffer
        // with room and must stay silent.
        ASSERT_TRUE(edit(c.call, every_key + ENTER));
        EXPECT_EQ(result, LineEnd::entered);
        EXPECT_EQ(std::string(line), c.expected);
        EXPECT_FALSE(platform::second_byte_expected());
    }
    // The transcript runs over both calls: first the text, then the digits, with nothing printed
    // for the dropped keys or for ENTER.
    EXPECT_EQ(transcript(), test::utf8(kept_text + "0123456789"));
    EXPECT_EQ(bells(), 0);
}

TEST_F(LineEditorTest, AcceptsOneCharacterLessThanTheCapacity) {
    // With 6 and 9, five letters are kept and four beep; with 1 and 2 there is room for the zero
    // byte only, so both beep.
    const struct {
        unsigned len;
        std::size_t typed;
    } cases[] = {{32, 32}, {6, 9}, {1, 2}};
    int bells_before = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.len);
        platform::clear_screen();
        ASSERT_TRUE(edit({.len = c.len, .keep_first = true}, std::string(c.typed, 'x') + ENTER));
        const std::string kept(c.len - 1, 'x');
        EXPECT_EQ(text(), kept);
        EXPECT_EQ(row(0), kept);
        // bells() counts from the start of the test, hence the difference to the count before this
        // case.
        EXPECT_EQ(bells() - bells_before, static_cast<int>(c.typed - kept.size()));
        bells_before = bells();
    }
}

TEST_F(LineEditorTest, AFullBufferBeepsAtEveryKeyButTheEditingOnes) {
    // A letter, an ordinary TAB, F1 and Up (two bytes each): six beeps.
    ASSERT_TRUE(edit({.len = 4}, "abcd" + TAB + test::F1 + test::UP + BACKSPACE + "e" + ENTER));
    // The capacity of 4 is used up by abc. Then d and TAB beep once each, F1 and Up twice each.
    // BACKSPACE makes room again, so e is stored without a beep.
    EXPECT_EQ(bells(), 6);
    EXPECT_EQ(result, LineEnd::entered);
    EXPECT_EQ(text(), "Abe");
    EXPECT_EQ(row(0), "Abe");
    // The second bytes of F1 and Up were consumed although the buffer was full; otherwise the next
    // key typed could be lost.
    EXPECT_FALSE(platform::second_byte_expected());

    ASSERT_TRUE(edit({.len = 4}, "abcd" + ESC));
    EXPECT_EQ(result, LineEnd::cancelled);
    EXPECT_EQ(text(), "Abc");
}

TEST_F(LineEditorTest, AFullBufferStillSwitchesThePromptAndShowsHelp) {
    // False is expected: the help waits for a key and the script has ended. The one beep is for b,
    // as a capacity of 2 holds only the A.
    EXPECT_FALSE(edit({.len = 2, .search_prompt = SearchPrompt::deleting, .help_key = true},
                      "ab" + TAB + BACKTICK));
    // Snapshot 3 shows the screen after a, b and TAB, before the backtick brings up the help.
    EXPECT_EQ(snapshots()[3].text(), "Podaj wpis do skasowania (POL): A");
    EXPECT_EQ(row(2), "1. Kliknij prawym przyciskiem myszy na pasku tytułowym i");
    EXPECT_EQ(bells(), 1);
}

TEST_F(LineEditorTest, TabSwitchesTheSearchPromptBetweenTheLanguages) {
    const struct {
        SearchPrompt mode;
        std::string english, polish;
    } cases[] = {
        {SearchPrompt::deleting,
         "Podaj wpis do skasowania (ANG): ", "Podaj wpis do skasowania (POL): "},
        {SearchPrompt::modifying, "Podaj wpis do edycji (ANG): ", "Podaj wpis do edycji (POL): "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        const Call call{.len = 1000, .search_prompt = c.mode, .lower_rest = true};

        platform::clear_screen();
        platform::print(c.english);
        // TAB comes in the middle of the word to show that the typed text is kept and goes on: c
        // is added to Ab and becomes Abc.
        ASSERT_TRUE(edit(call, "aB" + TAB + "c" + ENTER));
        EXPECT_EQ(result, LineEnd::entered_polish);
        EXPECT_EQ(text(), "Abc");
        // The whole screen is compared, so the old prompt must be gone and the text must stand
        // once, behind the new one.
        EXPECT_EQ(screen_text(), c.polish + "Abc");

        platform::clear_screen();
        platform::print(c.english);
        // Two TABs lead back to English, and the line then ends as entered instead of
        // entered_polish.
        ASSERT_TRUE(edit(call, "a" + TAB + TAB + "b" + ENTER));
        EXPECT_EQ(result, LineEnd::entered);
        EXPECT_EQ(text(), "Ab");
        EXPECT_EQ(screen_text(), c.english + "Ab");

        // Each call starts with the English prompt.
        ASSERT_TRUE(edit(call, ENTER));
        EXPECT_EQ(result, LineEnd::entered);
    }
}

TEST_F(LineEditorTest, TabIsAnOrdinaryRejectedKeyWithoutASearchPrompt) {
    platform::clear_screen();
    platform::print("Wpisz: ");
    // The default Call has no search prompt, so the text printed before the call is left as it
    // was.
    ASSERT_TRUE(edit({}, "a" + TAB + "b" + ENTER));
    EXPECT_EQ(result, LineEnd::entered);
    EXPECT_EQ(text(), "Ab");
    EXPECT_EQ(screen_text(), "Wpisz: Ab");
    EXPECT_EQ(bells(), 0);
}

TEST_F(LineEditorTest, FunctionAndCursorKeysAddNothing) {
    using namespace test;
    // These keys arrive as two bytes, and the second may equal a letter, as K does for Left. It
    // must be dropped with the first, not typed.
    const std::string function_keys[] = {F1,    F5,   F10, F11,    F12,    UP,      DOWN,     LEFT,
                                         RIGHT, HOME, END, INSERT, DELETE, PAGE_UP, PAGE_DOWN};
    for (const std::string& key : function_keys) {
        SCOPED_TRACE(utf8(key));
        platform::clear_screen();
        ASSERT_TRUE(edit(english_word, "a" + key + "b" + ENTER));
        EXPECT_EQ(text(), "Ab");
        EXPECT_EQ(row(0), "Ab");
        EXPECT_FALSE(platform::second_byte_expected());

        // Repeated with digits only, as the second byte has to be consumed under that filter too.
        ASSERT_TRUE(edit(answer_limit, "1" + key + "2" + ENTER));
        EXPECT_EQ(text(), "12");
        EXPECT_FALSE(platform::second_byte_expected());
    }
    EXPECT_EQ(bells(), 0);
}

TEST_F(LineEditorTest, CapitalOIsTakenForTheCursorKeyPrefix) {
    // Ó waits for a second byte: w is stored, then K (the code of Left) is dropped.
    ASSERT_TRUE(edit(english_word, typed("ÓwKx") + ENTER));
    // Once K has closed the pending key, x is an ordinary letter again. W is a capital because the
    // lost Ó never took the first place.
    EXPECT_EQ(text(), "Wx");
    EXPECT_EQ(row(0), "Wx");
    EXPECT_FALSE(platform::second_byte_expected());

    // While a prefix is pending, a second Ó is an ordinary letter.
    ASSERT_TRUE(edit(quiz_answer, typed("ÓÓ") + ENTER));
    EXPECT_EQ(text(), "Ó");
    // The second Ó was stored without closing the pending key, so a second byte is still expected
    // when the call ends.
    EXPECT_TRUE(platform::second_byte_expected());
}

// The pending state belongs to the platform, not to the call: ESC ends the line but does not clear
// it, and the next call loses its first K.
TEST_F(LineEditorTest, APendingPrefixOutlivesTheCall) {
    ASSERT_TRUE(edit(english_word, typed("Ó") + ESC));
    EXPECT_EQ(result, LineEnd::cancelled);
    EXPECT_EQ(text(), "");
    EXPECT_TRUE(platform::second_byte_expected());

    ASSERT_TRUE(edit(english_word, "Ka" + ENTER));
    EXPECT_EQ(text(), "A");
    EXPECT_FALSE(platform::second_byte_expected());
}

TEST_F(LineEditorTest, EscapeKeepsTheTypedTextAndTheNextCallStartsBlank) {
    // Bytes left past the old text's end never join the typed text.
    std::memcpy(line, "x\0zzzz", 7);
    // The old bytes are x, a zero and four z. Typing abc overwrites the first three, so without a
    // new end the text would read Abczzz.
    ASSERT_TRUE(edit(english_word, "abc" + ESC));
    EXPECT_EQ(result, LineEnd::cancelled);
    EXPECT_EQ(text(), "Abc");

    // ESC leaves the text as last edited: the d erased before it is gone from the buffer too.
    ASSERT_TRUE(edit(english_word, "abcd" + BACKSPACE + ESC));
    EXPECT_EQ(result, LineEnd::cancelled);
    EXPECT_EQ(text(), "Abc");

    ASSERT_TRUE(edit(english_word, "d" + ENTER));
    EXPECT_EQ(result, LineEnd::entered);
    // Three raw bytes are compared, as a C string would end at the first zero and hide a c left
    // over from Abc.
    EXPECT_EQ(std::string(line, 3), std::string("D\0\0", 3));
}

TEST_F(LineEditorTest, EnterOnAnEmptyLineConfirmsAnEmptyText) {
    std::strcpy(line, "stary tekst");
    ASSERT_TRUE(edit(english_word, BACKSPACE + ENTER));
    EXPECT_EQ(result, LineEnd::entered);
    // All 12 bytes, the 11 letters of the old text and its zero, must be cleared, not just the
    // first.
    EXPECT_EQ(std::string(line, 12), std::string(12, '\0'));
    // BACKSPACE at the start of the line prints nothing.
    EXPECT_EQ(transcript(), "");
}

TEST_F(LineEditorTest, BacktickShowsTheHelpAndTypingGoesOnBelowIt) {
    platform::print("Twój wybór: ");
    // The key after the help is discarded, ESC included.
    EXPECT_FALSE(edit(dictionary_choice, "a" + BACKTICK + ESC + "b"));
    // The help replaces the prompt and the A typed before it. Only b is on the screen below, while
    // the buffer still holds both letters.
    EXPECT_EQ(screen_text(),
              "Jeśli lista wpisów nie mieści Ci siŕ na ekranie wykonaj nast. czynności:\n"
              "\n"
              "1. Kliknij prawym przyciskiem myszy na pasku tytułowym i\n"
              "   wybierz opcję WŁAŚCIWOŚCI\n"
              "2. Przejdź do zakładki UKŁAD\n"
              "3. Na panelu ROZMIAR BUFORU EKRANU w polu WYSOKOŚĆ wpisz 999\n"
              "b");
    EXPECT_EQ(text(), "Ab");
}

TEST_F(LineEditorTest, NoBufferReturnsAtOnce) {
    keys("a" + ENTER);
    // Starts with the opposite value, so that cancelled can only come from the call.
    LineEnd got = LineEnd::entered;
    ASSERT_TRUE(run([&] { got = edit_line(nullptr, 32, {}); }));
    EXPECT_EQ(got, LineEnd::cancelled);
    // With no buffer the call must return before it reads: the two queued keys are still there.
    EXPECT_EQ(keys_read(), 0u);
}

}  // namespace
