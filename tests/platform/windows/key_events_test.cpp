/*
 * Checks how a Windows console key event is turned into the key bytes the program reads. An event
 * is given as pressed or released, repeat count, virtual-key code and character, and the bytes it
 * yields are compared with the named test keys or with what the terminal decoder makes of the same
 * key. Agreement with that decoder matters because code reading the keys can then treat both
 * systems alike.
 */
#include "platform/windows/key_events.hpp"

#include <gtest/gtest.h>

#include "platform/key_decoder.hpp"
#include "support/screen_test.hpp"

namespace {

using platform::ConsoleKeyEvent;

// append_console_key adds to the string it is given, so starting from an empty one shows exactly
// what this event contributes, including nothing at all.
std::string keys_of(const ConsoleKeyEvent& event) {
    std::string keys;
    platform::append_console_key(event, keys);
    return keys;
}

// The codes the terminal decoder on POSIX systems delivers for the bytes a terminal sends.
std::string decoded(std::string_view bytes) {
    platform::KeyDecoder decoder;
    std::string keys;
    for (const char byte : bytes) decoder.feed(static_cast<unsigned char>(byte), keys);
    // Called after the last byte with the same string, so keys the decoder releases only on expiry
    // are part of the result.
    decoder.expire(keys);
    return keys;
}

TEST(ConsoleKeyEvents, FunctionAndCursorKeysGiveTheDecodersTwoBytes) {
    // Virtual-key code, and the xterm sequence of the same key.
    const struct {
        unsigned virtual_key;
        const char* xterm;
    } cases[] = {
        {0x70, "\x1bOP"},   {0x71, "\x1bOQ"},   {0x72, "\x1bOR"},   {0x73, "\x1bOS"},
        {0x74, "\x1b[15~"}, {0x75, "\x1b[17~"}, {0x76, "\x1b[18~"}, {0x77, "\x1b[19~"},
        {0x78, "\x1b[20~"}, {0x79, "\x1b[21~"}, {0x7A, "\x1b[23~"}, {0x7B, "\x1b[24~"},
        {0x26, "\x1b[A"},   {0x28, "\x1b[B"},   {0x25, "\x1b[D"},   {0x27, "\x1b[C"},
        {0x24, "\x1b[H"},   {0x23, "\x1b[F"},   {0x2D, "\x1b[2~"},  {0x2E, "\x1b[3~"},
        {0x21, "\x1b[5~"},  {0x22, "\x1b[6~"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.virtual_key);
        // A character of 0 leaves the virtual-key code as the sole source of the key.
        const std::string keys = keys_of({true, 1, c.virtual_key, 0});
        EXPECT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys, decoded(c.xterm));
    }
    // These compare with fixed keys, so an error shared by the event code and the decoder would
    // still show.
    EXPECT_EQ(keys_of({true, 1, 0x70, 0}), test::F1);
    EXPECT_EQ(keys_of({true, 1, 0x26, 0}), test::UP);
    EXPECT_EQ(keys_of({true, 1, 0x7B, 0}), test::F12);
}

TEST(ConsoleKeyEvents, TypedCharactersGiveTheirCodePage852Bytes) {
    // A wchar_t event carries one UTF-16 unit. A character outside the basic plane arrives as two
    // surrogates, and neither half has a code page 852 byte, so both give nothing.
    const struct {
        wchar_t character;
        std::string keys;
    } cases[] = {
        {L'a', "a"},
        {L'Z', "Z"},
        {L'`', test::BACKTICK},
        {L'\r', test::ENTER},
        {L'\n', test::ENTER},  // CTRL+ENTER
        {L'\b', test::BACKSPACE},
        {0x7F, test::BACKSPACE},  // CTRL+BACKSPACE
        {0x1B, test::ESC},
        {L'\t', test::TAB},
        {0x13, test::CTRL_S},
        {L'ą', test::typed("ą")},  // AltGr+A on the Polish programmer's layout
        {L'Ż', test::typed("Ż")},
        {L'ó', test::typed("ó")},
        {L'Ó', test::typed("Ó")},
        {L'é', test::typed("é")},
        {L'€', ""},    // not in code page 852
        {0xD83D, ""},  // half of an emoji
        {0xDE00, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<unsigned>(c.character));
        // The virtual-key code is the same for all rows, so the character alone decides the
        // result.
        EXPECT_EQ(keys_of({true, 1, 0x41, c.character}), c.keys);
    }
    EXPECT_EQ(keys_of({true, 1, 0x41, L'ą'}), decoded("ą"));
}

TEST(ConsoleKeyEvents, ControlKeysReportedWithoutTheirCharacterStillCount) {
    // With character 0 the virtual-key code has to supply the key. The last case has both filled
    // in and must still give one ESC, not two.
    EXPECT_EQ(keys_of({true, 1, 0x1B, 0}), test::ESC);
    EXPECT_EQ(keys_of({true, 1, 0x0D, 0}), test::ENTER);
    EXPECT_EQ(keys_of({true, 1, 0x08, 0}), test::BACKSPACE);
    EXPECT_EQ(keys_of({true, 1, 0x09, 0}), test::TAB);
    EXPECT_EQ(keys_of({true, 1, 0x1B, 0x1B}), test::ESC);
}

TEST(ConsoleKeyEvents, ReleasesModifiersAndUnknownKeysGiveNothing) {
    // The character is present here, so it is the release that suppresses it.
    EXPECT_EQ(keys_of({false, 1, 0x41, L'a'}), "");  // the release of a letter
    EXPECT_EQ(keys_of({false, 1, 0x26, 0}), "");     // the release of Up
    EXPECT_EQ(keys_of({true, 1, 0x10, 0}), "");      // Shift
    EXPECT_EQ(keys_of({true, 1, 0x11, 0}), "");      // Ctrl
    EXPECT_EQ(keys_of({true, 1, 0x12, 0}), "");      // Alt
    EXPECT_EQ(keys_of({true, 1, 0x14, 0}), "");      // Caps Lock
    EXPECT_EQ(keys_of({true, 1, 0x5D, 0}), "");      // the menu key
    EXPECT_EQ(keys_of({true, 1, 0x7C, 0}), "");      // F13
}

TEST(ConsoleKeyEvents, RepeatsAndAltNumberPadCharacters) {
    EXPECT_EQ(keys_of({true, 3, 0x41, L'x'}), "xxx");
    // The repeat count applies to the whole two-byte key, giving four bytes in the order of two
    // presses.
    EXPECT_EQ(keys_of({true, 2, 0x28, 0}), test::DOWN + test::DOWN);
    // A count of 0 on a pressed key is taken as one press.
    EXPECT_EQ(keys_of({true, 0, 0x41, L'x'}), "x");
    // Alt held, 0, 2, 6, 1 typed on the number pad: "ą" comes with Alt's release.
    EXPECT_EQ(keys_of({false, 1, 0x12, L'ą'}), test::typed("ą"));
}

}  // namespace
