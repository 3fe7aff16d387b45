// The rules of the device id, the unsaved-answers count and the sound setting, the same on
// every system.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/device.hpp"
#include "platform/files.hpp"

namespace {

// An id is 1 to 64 characters of lowercase letters, digits and hyphens, and at most one line end,
// "\n" or "\r\n", may follow it. A lone "\r", a second line end or a leading space is not trimmed
// away but refuses the whole content, so a file is read as one id or as none.
TEST(DeviceRules, AFileHoldsAnIdOnlyWhenItHoldsExactlyOne) {
    // Sixty-four characters is the longest id taken. The line end does not count towards it:
    // longest + "\n" is 65 bytes and still gives an id, while 65 letters give none.
    const std::string longest(64, 'a');
    // The content is a std::string built with a length where it holds a zero byte. From a plain
    // literal "ab\0c" would end at the zero and arrive as the valid id "ab".
    const struct {
        std::string content;
        std::optional<std::string> id;
    } cases[] = {
        {"0123456789abcdef\n", "0123456789abcdef"},
        {"my-laptop", "my-laptop"},
        {"my-laptop\r\n", "my-laptop"},  // edited in Notepad
        {longest, longest},
        {longest + "\n", longest},
        {"-", "-"},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {longest + "a", std::nullopt},
        {"My-Laptop\n", std::nullopt},
        {"my laptop\n", std::nullopt},
        {"my_laptop\n", std::nullopt},
        {"abc\n\n", std::nullopt},
        {"abc\ndef\n", std::nullopt},
        {"abc\r", std::nullopt},
        {" abc\n", std::nullopt},
        {"../abc", std::nullopt},
        {std::string("ab\0c", 4), std::nullopt},
        {"\xff\xfe\x01", std::nullopt},
        {"łódź", std::nullopt},
        // A name Windows takes for a device would name no log there.
        {"nul\n", std::nullopt},
        {"com1", std::nullopt},
        {"lpt9\n", std::nullopt},
        {"con-1", "con-1"},
        {"com10", "com10"},
    };
    for (const auto& c : cases) {
        // A refusal is an empty optional, so this one comparison covers both kinds of case. The
        // quoted content in the message shows which row failed.
        EXPECT_EQ(platform::device_id_in(c.content), c.id) << '"' << c.content << '"';
    }
}

// The content is digits with at most one line end, so signs, spaces and a hex prefix are refused.
// Leading zeros are fine up to 20 digits, the length of UINT64_MAX: "007" is 7, but twenty zeros
// and a 1 make 21 digits and are refused although the value would fit. A number that overflows
// gives no count rather than a wrapped one.
TEST(DeviceRules, AnUnsavedFileHoldsOneDecimalNumber) {
    const struct {
        std::string content;
        std::optional<std::uint64_t> count;
    } cases[] = {
        {"0\n", 0},
        {"7\n", 7},
        {"12", 12},
        {"12\r\n", 12},
        {"007\n", 7},
        {"18446744073709551615\n", UINT64_MAX},
        {"18446744073709551616\n", std::nullopt},  // one more than a count holds
        {"99999999999999999999\n", std::nullopt},
        {"000000000000000000001\n", std::nullopt},  // longer than any count is written
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"-1\n", std::nullopt},
        {"+1\n", std::nullopt},
        {" 1\n", std::nullopt},
        {"1 \n", std::nullopt},
        {"1\n\n", std::nullopt},
        {"1\n2\n", std::nullopt},
        {"0x10\n", std::nullopt},
        {std::string("1\0", 2), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::unsaved_count_in(c.content), c.count) << '"' << c.content << '"';
    }
}

// The part before the first dot decides, without its trailing spaces and in either case: "NUL
// .log" is NUL, while in "a.con" the name is "a" and the extension does not matter.
TEST(DeviceRules, WindowsDeviceNamesAreKnownWhateverTheirExtensionAndCase) {
    // COM and LPT need one digit after them, and 0 counts as one, as com0.dat shows.
    for (const char* name : {"CON", "con", "Prn", "aux", "NUL", "nul.txt", "COM1", "com0.dat",
                             "LPT9", "lpt1.log", "CONIN$", "conout$", "NUL .log"}) {
        EXPECT_TRUE(platform::names_windows_device(name)) << name;
    }
    // Near misses: no digit, two digits, a letter in place of the digit, or more text before or
    // after a device name. The empty name is no device either.
    for (const char* name :
         {"CONS", "com", "COM10", "LPTX", "nul-1", "xnul", "a.con", "device", ""}) {
        EXPECT_FALSE(platform::names_windows_device(name)) << name;
    }
}

// Both lines must be there, in this order, spelled exactly and each with its line end, which may
// be "\r\n". Nothing may follow them, not even an empty line or spaces.
TEST(DeviceRules, ASoundFileHoldsExactlyTheTwoLinesOfASetting) {
    using platform::SoundSetting;
    using platform::Voice;
    const SoundSetting american_off{false, Voice::english_american};
    // The first case expects a default SoundSetting, so it also pins the defaults: sound on with
    // the en-gb voice. Changing a default breaks that case although the parser is unchanged.
    const struct {
        std::string content;
        std::optional<SoundSetting> setting;
    } cases[] = {
        {"sound on\nvoice en-gb\n", SoundSetting{}},
        {"sound off\nvoice en-us\n", american_off},
        {"sound off\r\nvoice en-us\r\n", american_off},  // edited in Notepad
        {"", std::nullopt},
        {"sound on\n", std::nullopt},
        {"sound on\nvoice en-gb", std::nullopt},  // cut short while written by hand
        {"voice en-gb\nsound on\n", std::nullopt},
        {"sound on\nvoice en-gb\n\n", std::nullopt},
        {"sound on\nvoice en-gb\nsound off\n", std::nullopt},
        {"sound yes\nvoice en-gb\n", std::nullopt},
        {"Sound on\nvoice en-gb\n", std::nullopt},
        {"sound  on\nvoice en-gb\n", std::nullopt},
        {"sound on\nvoice pl\n", std::nullopt},  // no English voice
        {"sound on\nvoice en\n", std::nullopt},
        {"sound on\nvoice \n", std::nullopt},
        {std::string("sound on\0\nvoice en-gb\n", 21), std::nullopt},
        {"sound on\nvoice en-gb\n" + std::string(100, ' '), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::sound_setting_in(c.content), c.setting) << '"' << c.content << '"';
    }
}

}  // namespace
