/*
 * Runs the byte streams that terminals send for their keys through platform::KeyDecoder and
 * compares the key codes that come out. All tests but the last are tables of rows given to
 * check(), which decodes each row with a fresh decoder and compares both sides as decimal text.
 * The last test drives one decoder by hand, to pin down when it waits and what the timeout gives.
 * Cursor, editing and function keys are expected as two bytes, 224 or 0 and then a code.
 */
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screen_test.hpp"

namespace {

using test::codes;

// Feeds `bytes` as one burst, then lets the escape timeout pass when `then_wait` is set.
std::string decode(std::string_view bytes, bool then_wait = true) {
    // A new decoder for each call keeps a half-read sequence of one case from reaching the next.
    platform::KeyDecoder decoder;
    std::string keys;
    for (const char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
    // A lone ESC comes out as 27 only here, through expire(). A half-read UTF-8 character does not
    // count as waiting, so it is simply dropped.
    if (then_wait && decoder.waiting()) decoder.expire(keys);
    return keys;
}

// The cast keeps bytes above 127 positive where char is signed: codes({224, 72}) becomes "224 72
// ", not "-32 72 ".
std::string printable(const std::string& keys) {
    std::string out;
    for (const char key : keys) out += std::to_string(static_cast<unsigned char>(key)) + " ";
    return out;
}

struct Case {
    const char* terminal;
    // Both sides are std::string and not C strings because they can hold zero bytes: CTRL+Space
    // sends one, and the codes of F1 to F10 begin with one.
    std::string sent;
    std::string expected;
};

void check(const std::vector<Case>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.terminal) + ": " + printable(c.sent));
        EXPECT_EQ(printable(decode(c.sent)), printable(c.expected));
    }
}

const std::string up = codes({224, 72});
const std::string down = codes({224, 80});
const std::string left = codes({224, 75});
const std::string right = codes({224, 77});
const std::string home = codes({224, 71});
const std::string end = codes({224, 79});
const std::string insert = codes({224, 82});
const std::string delete_key = codes({224, 83});
const std::string page_up = codes({224, 73});
const std::string page_down = codes({224, 81});
const std::string f11 = codes({224, 133});
const std::string f12 = codes({224, 134});
// F1 gives 0, 59 and F10 gives 0, 68. The formula ends there, since F11 and F12 have pairs of
// their own after 224.
std::string f(int n) {
    return codes({0, 58 + n});
}

TEST(KeyDecoder, OrdinaryKeysPassAndTerminalsVariantsAreFolded) {
    check({
        {"letters", "aZ~ 9", "aZ~ 9"},
        {"ENTER as CR", "\r", "\r"},
        {"ENTER as LF", "\n", "\r"},
        {"BACKSPACE as DEL", "\x7f", "\b"},
        {"BACKSPACE as BS", "\b", "\b"},
        {"TAB", "\t", "\t"},
        {"CTRL+S", "\x13", codes({19})},
        {"backtick", "`", "`"},
        {"CTRL+Space", std::string(1, '\0'), codes({0})},
    });
}

// Modifiers are dropped, not reported: in ESC [ 1 ; 5 A the 5 means Ctrl, yet the result is the
// same 224, 72 as for ESC [ A. Each row strings several sequences together, so the decoder must
// also find where one ends and the next begins.
TEST(KeyDecoder, CursorAndEditingKeysInEveryTerminalsForm) {
    check({
        {"xterm/VTE cursor keys", "\x1b[A\x1b[B\x1b[C\x1b[D", up + down + right + left},
        {"xterm/VTE application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", up + down + right + left},
        {"xterm/VTE Home End", "\x1b[H\x1b[F", home + end},
        {"xterm/VTE Home End, application mode", "\x1bOH\x1bOF", home + end},
        {"VT220 editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         insert + delete_key + page_up + page_down},
        {"tmux and the Linux console: Home End", "\x1b[1~\x1b[4~", home + end},
        {"rxvt Home End", "\x1b[7~\x1b[8~", home + end},
        {"xterm with Ctrl", "\x1b[1;5A\x1b[1;5D\x1b[1;5H\x1b[5;5~", up + left + home + page_up},
        {"xterm with Shift, Alt", "\x1b[1;2B\x1b[3;3~\x1b[1;10F", down + delete_key + end},
        {"rxvt with Shift", "\x1b[a\x1b[b\x1b[c\x1b[d", up + down + right + left},
        {"rxvt with Ctrl", "\x1bOa\x1bOb\x1bOc\x1bOd", up + down + right + left},
        {"rxvt with Shift, Ctrl, both", "\x1b[7$\x1b[8^\x1b[2@\x1b[3$",
         home + end + insert + delete_key},
        {"rxvt with Alt", "\x1b\x1b[A\x1b\x1bOB", up + down},
    });
}

// The numbers before the ~ have gaps, so one subtraction cannot turn them into keys: 15 is F5 but
// 17 is F6, and 21 is F10 but 23 is F11.
TEST(KeyDecoder, FunctionKeysInEveryTerminalsForm) {
    check({
        {"xterm/VTE/tmux F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", f(1) + f(2) + f(3) + f(4)},
        {"xterm/VTE/tmux F5-F12",
         "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         f(5) + f(6) + f(7) + f(8) + f(9) + f(10) + f11 + f12},
        {"rxvt and VT220 F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", f(1) + f(2) + f(3) + f(4)},
        {"the Linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         f(1) + f(2) + f(3) + f(4) + f(5)},
        {"xterm with modifiers", "\x1b[1;2P\x1b[1;5S\x1b[15;2~\x1b[24;6~",
         f(1) + f(4) + f(5) + f12},
        {"old xterm with modifiers", "\x1bO2P\x1bO5R", f(1) + f(3)},
        {"rxvt with modifiers", "\x1b[11^\x1b[21$\x1b[23@", f(1) + f(10) + f11},
    });
}

// A character gives one byte or none: ą arrives as C4 85 and leaves as A5. In the cut character
// row, C4 is dropped when x arrives, but x itself is kept.
TEST(KeyDecoder, PolishLettersArriveAsTheirCodePage852Bytes) {
    check({
        {"small letters", "ąćęłńóśźż",
         codes({0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE})},
        {"capitals", "ĄĆĘŁŃÓŚŹŻ", codes({0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD})},
        {"other letters of the code page", "éü", codes({0x82, 0x81})},
        {"characters the code page lacks", "a€b😀c", "abc"},
        {"overlong forms never pass as ASCII", "\xc0\xaf\xe0\x80\xaf\xf0\x80\x80\xaf", ""},
        {"a surrogate", "\xed\xa0\x80", ""},
        {"stray continuation bytes", "\x80\xbfx", "x"},
        {"a cut character", "\xc4x\xc5", "x"},
    });
}

// The old mouse report is ESC [ M and three more bytes, here a space, ! and ~, which must be
// counted off or they would come out as typed text. A control byte or a new ESC ends the sequence
// it breaks and is still acted on itself.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
    // Each sequence is followed by "x", which must come through alone.
    check({
        {"focus in and out", "\x1b[I\x1b[Ox", "x"},
        {"SGR mouse", "\x1b[<0;12;5M\x1b[<0;12;5mx", "x"},
        {"old mouse report", "\x1b[M !~x", "x"},
        {"urxvt mouse", "\x1b[32;10;4Mx", "x"},
        {"bracketed paste markers", "\x1b[200~a\x1b[201~x", "ax"},
        {"Shift+TAB", "\x1b[Zx", "x"},
        {"keys outside the table", "\x1b[25~\x1b[29~\x1bOMx", "x"},
        {"kitty and modifyOtherKeys forms", "\x1b[97;5u\x1b[27;5;13~x", "x"},
        {"private parameters", "\x1b[?1;2cx", "x"},
        {"an overlong parameter list", "\x1b[" + std::string(100, '1') + "~x", "x"},
        {"a sequence broken by a control byte", "\x1b[1;\rx", "\rx"},
        {"a sequence broken by a new ESC", "\x1b[1\x1b[Ax", up + "x"},
    });
}

// ESC ESC cannot be given out at once, because ESC ESC [ A is a cursor key with Alt in rxvt. The
// next byte or the timeout decides.
TEST(KeyDecoder, EscIsTheKeyWhenNothingCanFollow) {
    check({
        {"a lone ESC, then the timeout", "\x1b", codes({27})},
        {"ESC then a letter", "\x1bx", codes({27}) + "x"},
        {"ESC then ENTER", "\x1b\r", codes({27, 13})},
        {"two ESCs", "\x1b\x1b", codes({27, 27})},
        {"three ESCs and a letter", "\x1b\x1b\x1bq", codes({27, 27, 27}) + "q"},
        {"ESC then a Polish letter", "\x1bą", codes({27, 0xA5})},
    });
}

TEST(KeyDecoder, WaitsOnlyWhileASequenceMayGoOn) {
    platform::KeyDecoder decoder;
    std::string keys;
    EXPECT_FALSE(decoder.waiting());
    // A lone ESC may be the key or the start of a sequence, so nothing comes out yet.
    decoder.feed(27, keys);
    EXPECT_TRUE(decoder.waiting());
    EXPECT_EQ(keys, "");
    decoder.feed('[', keys);
    decoder.feed('1', keys);
    EXPECT_TRUE(decoder.waiting());
    // A sequence cut off by the timeout gives nothing, not its tail as text.
    decoder.expire(keys);
    EXPECT_FALSE(decoder.waiting());
    EXPECT_EQ(keys, "");
    // After expire() the decoder must be back at its start. If it still held ESC [ 1, this letter
    // would be taken as the end of that sequence and vanish.
    decoder.feed('a', keys);
    EXPECT_EQ(keys, "a");
    // A half-typed UTF-8 character does not hold up the timer.
    decoder.feed(0xC4, keys);
    EXPECT_FALSE(decoder.waiting());
    decoder.feed(0x85, keys);
    EXPECT_EQ(keys, "a" + codes({0xA5}));
}

}  // namespace
