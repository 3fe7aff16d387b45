#include "platform/key_decoder.hpp"

#include <cstdlib>

#include "platform/cp852.hpp"

namespace platform {
namespace {

// The byte that begins an escape sequence, which alone is the ESC key.
constexpr unsigned char ESC = key::escape;

using Key = key::Extended;
using key::delete_key;
using key::down;
using key::end;
using key::f11;
using key::f12;
using key::home;
using key::insert;
using key::left;
using key::page_down;
using key::page_up;
using key::right;
using key::up;
constexpr Key function_key(int n) {
    return key::function(n);
}

// Keys named by a letter: the final byte of CSI and SS3 sequences. The small letters are
// rxvt's arrows with Shift (CSI) or Ctrl (SS3).
struct LetterKey {
    unsigned char letter;
    Key key;
};
constexpr LetterKey letter_keys[] = {
    {'A', up},
    {'B', down},
    {'C', right},
    {'D', left},
    {'H', home},
    {'F', end},
    {'a', up},
    {'b', down},
    {'c', right},
    {'d', left},
    {'P', function_key(1)},
    {'Q', function_key(2)},
    {'R', function_key(3)},
    {'S', function_key(4)},
};

// Keys named by a number: CSI number ~ (VT220, xterm, VTE, tmux, the Linux console), and
// rxvt's forms with Shift ($), Ctrl (^) or both (@) in place of ~.
struct NumberKey {
    int number;
    Key key;
};
constexpr NumberKey number_keys[] = {
    {1, home},
    {2, insert},
    {3, delete_key},
    {4, end},
    {5, page_up},
    {6, page_down},
    {7, home},
    {8, end},
    {11, function_key(1)},
    {12, function_key(2)},
    {13, function_key(3)},
    {14, function_key(4)},
    {15, function_key(5)},
    {17, function_key(6)},
    {18, function_key(7)},
    {19, function_key(8)},
    {20, function_key(9)},
    {21, function_key(10)},
    {23, f11},
    {24, f12},
};

void emit(const Key& found, std::string& keys) {
    keys += static_cast<char>(found.prefix);
    keys += static_cast<char>(found.code);
}

bool is_final_byte(unsigned char byte) {
    // rxvt ends its modified keys with '$', which is otherwise an intermediate byte.
    return (byte >= 0x40 && byte <= 0x7E) || byte == '$';
}

bool is_parameter_byte(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x3F;
}

// The first number of a parameter list such as "5;3", or 1 when the list starts without one.
int first_number(const std::string& parameters) {
    if (parameters.empty() || parameters[0] < '0' || parameters[0] > '9') return 1;
    return std::atoi(parameters.c_str());
}

bool only_numbers(const std::string& parameters) {
    for (const char c : parameters) {
        if ((c < '0' || c > '9') && c != ';') return false;
    }
    return true;
}

}  // namespace

bool KeyDecoder::waiting() const {
    return state_ != State::ground && state_ != State::utf8;
}

void KeyDecoder::reset() {
    state_ = State::ground;
    parameters_.clear();
    parameters_overflow_ = false;
    pending_bytes_ = 0;
    utf8_length_ = 0;
}

void KeyDecoder::expire(std::string& keys) {
    if (state_ == State::escape) keys += static_cast<char>(ESC);
    if (state_ == State::escape_escape) keys.append(2, static_cast<char>(ESC));
    reset();
}

void KeyDecoder::feed(unsigned char byte, std::string& keys) {
    switch (state_) {
        case State::ground:
            ground(byte, keys);
            return;

        case State::escape:
            if (byte == '[') {
                state_ = State::csi;
            } else if (byte == 'O') {
                state_ = State::ss3;
            } else if (byte == ESC) {
                state_ = State::escape_escape;
            } else {
                keys += static_cast<char>(ESC);
                reset();
                ground(byte, keys);
            }
            return;

        case State::escape_escape:
            if (byte == '[' || byte == 'O') {
                // Alt with a cursor or function key: the key, without the Alt.
                state_ = byte == '[' ? State::csi : State::ss3;
            } else if (byte == ESC) {
                keys += static_cast<char>(ESC);
            } else {
                keys.append(2, static_cast<char>(ESC));
                reset();
                ground(byte, keys);
            }
            return;

        case State::csi:
        case State::ss3:
            if (state_ == State::csi && parameters_.empty() && byte == '[') {
                state_ = State::linux_function;
            } else if (state_ == State::csi && parameters_.empty() && byte == 'M') {
                state_ = State::mouse;
                pending_bytes_ = 3;
            } else if (is_final_byte(byte)) {
                finish_sequence(byte, keys);
            } else if (is_parameter_byte(byte)) {
                if (parameters_.size() < 32) {
                    parameters_ += static_cast<char>(byte);
                } else {
                    parameters_overflow_ = true;
                }
            } else {
                // A byte that no sequence holds ends the broken sequence, which gives
                // nothing, and is then taken as typed.
                reset();
                ground(byte, keys);
            }
            return;

        case State::linux_function:
            if (byte >= 'A' && byte <= 'E') emit(function_key(byte - 'A' + 1), keys);
            reset();
            return;

        case State::mouse:
            if (--pending_bytes_ == 0) reset();
            return;

        case State::utf8:
            if ((byte & 0xC0u) != 0x80u) {
                reset();
                ground(byte, keys);
                return;
            }
            utf8_[utf8_length_++] = byte;
            if (--pending_bytes_ == 0) {
                const int cp852 = cp852_from_unicode(decode_utf8(utf8_, utf8_length_));
                if (cp852 >= 0x80) keys += static_cast<char>(cp852);
                reset();
            }
            return;
    }
}

void KeyDecoder::ground(unsigned char byte, std::string& keys) {
    if (byte == ESC) {
        state_ = State::escape;
    } else if (byte == 127) {
        keys += static_cast<char>(key::backspace);
    } else if (byte == 10) {
        keys += static_cast<char>(key::enter);
    } else if (byte < 0x80) {
        keys += static_cast<char>(byte);
    } else if (utf8_continuations(byte) > 0) {
        state_ = State::utf8;
        utf8_[0] = byte;
        utf8_length_ = 1;
        pending_bytes_ = utf8_continuations(byte);
    }
    // Any other byte from 128 up is not UTF-8 and gives nothing.
}

void KeyDecoder::finish_sequence(unsigned char final_byte, std::string& keys) {
    const bool csi = state_ == State::csi;
    const std::string parameters = parameters_;
    const bool overflow = parameters_overflow_;
    reset();
    if (overflow || !only_numbers(parameters)) return;

    if (csi && (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@')) {
        if (parameters.empty()) return;
        const int number = first_number(parameters);
        for (const auto& entry : number_keys) {
            if (entry.number == number) return emit(entry.key, keys);
        }
        return;
    }
    for (const auto& entry : letter_keys) {
        if (entry.letter == final_byte) return emit(entry.key, keys);
    }
}

}  // namespace platform
