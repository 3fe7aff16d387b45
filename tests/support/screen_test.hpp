// Running screens in-process: a fresh temporary working directory, scripted keys, and what a
// person would see at every key the program waited for.
//
//     class MenuTest : public test::ScreenTest {};
//     TEST_F(MenuTest, EscEnds) {
//         keys(typed("x") + test::ESC);
//         EXPECT_TRUE(run([] { menu(); }));
//         EXPECT_EQ(row(0), "1 - Wpisy słownikowe");
//     }
//
// Texts read from the screen are UTF-8, with blanks at the end of a row cut off. A screen
// that asks for a key after the script has run out ends there (run() returns false), so a
// test can also stop a screen at the point it wants to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.hpp"
#include "platform/screen_model.hpp"

namespace test {

// True in the Windows build, where a file name is counted in UTF-16 units and some
// characters and device names may not be part of one.
#ifdef _WIN32
inline constexpr bool windows = true;
#else
inline constexpr bool windows = false;
#endif

// Key codes, as the key reader delivers them.
inline const std::string ESC = "\x1b";
inline const std::string ENTER = "\r";
inline const std::string TAB = "\t";
inline const std::string BACKSPACE = "\b";
inline const std::string CTRL_S = "\x13";
inline const std::string BACKTICK = "`";
std::string codes(std::initializer_list<int> bytes);
inline const std::string F1 = codes({0, 59});
inline const std::string F5 = codes({0, 63});
inline const std::string F10 = codes({0, 68});
inline const std::string F11 = codes({224, 133});
inline const std::string F12 = codes({224, 134});
inline const std::string UP = codes({224, 72});
inline const std::string DOWN = codes({224, 80});
inline const std::string LEFT = codes({224, 75});
inline const std::string RIGHT = codes({224, 77});
inline const std::string HOME = codes({224, 71});
inline const std::string END = codes({224, 79});
inline const std::string INSERT = codes({224, 82});
inline const std::string DELETE = codes({224, 83});
inline const std::string PAGE_UP = codes({224, 73});
inline const std::string PAGE_DOWN = codes({224, 81});

// Keys that type a UTF-8 text: each character as its code page 852 key code.
std::string typed(std::string_view utf8);

// Code page 852 bytes of a UTF-8 text, for comparing with buffers and files.
std::string cp852(std::string_view utf8);

// UTF-8 of code page 852 bytes, for readable failure messages.
std::string utf8(std::string_view cp852);

// The answers of this device's review log, without their times: "dictionary direction word
// rating" each ("A pl Cat 3").
std::vector<std::string> logged_answers();

// What the window showed when the program asked for a key.
struct Snapshot {
    std::vector<std::string> rows;  // UTF-8, blanks at the end cut off
    platform::Colour colour = platform::Colour::normal;
    std::string title;  // UTF-8
    int bells = 0;      // bells rung since the start

    // The rows joined with "\n", empty rows at the bottom left out.
    std::string text() const;
};

Snapshot snapshot_of(const platform::ScreenModel& model);

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The keys the screens will read, in order (see typed() and the key constants).
    void keys(std::string script);
    // Runs `action` when the program asks for key number `index` of the script (from 0),
    // before the key is given: for a change of the files while a screen waits.
    void before_key(std::size_t index, std::function<void()> action);

    // Runs `screen`; true when it returned by itself, false when it asked for a key after
    // the script had run out.
    bool run(const std::function<void()>& screen);

    // What the window shows now.
    std::string row(int index) const;
    std::string screen_text() const;
    platform::Colour colour() const;
    std::string title() const;
    int bells() const;
    // Everything printed since the test began, UTF-8 with the control bytes as printed (not
    // emptied by clearing the window).
    std::string transcript() const;

    // What the window showed at each key the program asked for, in order; the last one is
    // the window as the program waited when the script ran out.
    const std::vector<Snapshot>& snapshots() const;
    // Keys read so far.
    std::size_t keys_read() const;

    // Files of the working directory, byte for byte.
    static std::string read(const std::string& path);
    static void write(const std::string& path, std::string_view bytes);
    static bool exists(const std::string& path);
    // Every file and folder under the working directory (folders end with '/'), UTF-8.
    static std::set<std::string> everything();

    std::filesystem::path directory() const { return directory_; }

  private:
    std::filesystem::path directory_;
    std::filesystem::path state_folder_;
    std::filesystem::path previous_directory_;
};

}  // namespace test
