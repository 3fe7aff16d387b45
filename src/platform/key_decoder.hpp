// The key decoder: the bytes a terminal sends in, the console's key codes out.
//
// Key codes are what the screens read, one byte per call:
//   - printable ASCII as it comes; ENTER 13 (10 counts as 13); BACKSPACE 8 (127 counts as 8);
//     other control bytes (TAB 9, CTRL+S 19, ...) as they come;
//   - a UTF-8 character that code page 852 holds as its one code page 852 byte; a character
//     it lacks gives nothing;
//   - ESC 27, when no byte follows within escape_timeout_ms or the next byte cannot continue
//     an escape sequence;
//   - function and cursor keys as the two bytes of keys.hpp: F1 to F10 as 0 then 59 to 68,
//     F11 and F12 as 224 then 133 and 134, and Up, Down, Left, Right, Home, End, Insert,
//     Delete, Page Up, Page Down as 224 then 72, 80, 75, 77, 71, 79, 82, 83, 73, 81.
// Every other escape sequence (mouse, focus, paste markers, keys not listed) is read to its
// end and gives nothing.
//
// The decoder is pure: it is fed bytes and told when the timeout has passed; it never reads
// a clock or a file.
#pragma once

#include <string>

#include "platform/keys.hpp"

namespace platform {

class KeyDecoder {
  public:
    // How long a lone ESC waits for the rest of an escape sequence.
    static constexpr int escape_timeout_ms = 50;

    // Takes one byte from the terminal and appends the key codes it completes to `keys`.
    void feed(unsigned char byte, std::string& keys);

    // True while an ESC or an unfinished escape sequence waits for more bytes: the reader
    // then calls expire() once escape_timeout_ms pass without a byte, or at end of input.
    bool waiting() const;

    // No more bytes came: a held ESC becomes the ESC key, an unfinished sequence is dropped.
    void expire(std::string& keys);

  private:
    enum class State {
        ground,
        escape,          // ESC seen
        escape_escape,   // ESC ESC seen: ESC, or an ESC-prefixed (Alt) escape sequence
        csi,             // ESC [ and its parameters
        ss3,             // ESC O and its parameters
        linux_function,  // ESC [ [: the Linux console's F1 to F5
        mouse,           // ESC [ M: three bytes of an old-style mouse report follow
        utf8,            // inside a multi-byte UTF-8 character
    };

    void ground(unsigned char byte, std::string& keys);
    void finish_sequence(unsigned char final_byte, std::string& keys);
    void reset();

    State state_ = State::ground;
    std::string parameters_;  // parameter and intermediate bytes of the sequence so far
    bool parameters_overflow_ = false;
    int pending_bytes_ = 0;  // mouse bytes still to swallow, or UTF-8 continuations expected
    unsigned char utf8_[4] = {};
    int utf8_length_ = 0;
};

}  // namespace platform
