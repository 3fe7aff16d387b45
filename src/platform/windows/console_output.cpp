/*
 * Cuts rendered console output into typed pieces in a single pass from left to right. split_output
 * takes runs of text up to the next ESC and hands each finished ESC [ sequence to control_piece,
 * which picks the kind by the final byte and reads its numbers through numbers_of. The pieces are
 * views into the caller's bytes, so those bytes must outlive them.
 */
#include "platform/windows/console_output.hpp"

#include <algorithm>

namespace platform {
namespace {

constexpr char ESC = '\x1b';

// The numbers of a parameter list such as "12;40"; a missing number is 0.
std::vector<int> numbers_of(std::string_view parameters) {
    // Starting with one 0 keeps numbers[0] and back() valid for an empty list.
    std::vector<int> numbers(1, 0);
    for (const char c : parameters) {
        if (c == ';') {
            // The bound stops a number at five digits, 99999 at most, so a long run of digits
            // cannot overflow the int. Bytes that are neither digits nor semicolons are skipped.
            numbers.push_back(0);
        } else if (c >= '0' && c <= '9' && numbers.back() < 10000) {
            numbers.back() = numbers.back() * 10 + (c - '0');
        }
    }
    return numbers;
}

OutputPiece control_piece(std::string_view whole, std::string_view parameters, char final_byte) {
    using Kind = OutputPiece::Kind;
    const std::vector<int> numbers = numbers_of(parameters);
    switch (final_byte) {
        case 'H':
            if (parameters.empty()) return {Kind::home, whole};
            // "5;10" gives row 5, column 10; "5" alone gives column 1.
            return {Kind::move_to, whole, numbers[0], numbers.size() > 1 ? numbers[1] : 1};
        case 'J':
            if (numbers[0] == 2) return {Kind::clear_window, whole};
            break;
        case 'K':
            if (parameters.empty()) return {Kind::clear_line, whole};
            break;
        case 'C':
            return {Kind::forward, whole, numbers[0] == 0 ? 1 : numbers[0]};
        case 'm':
            // The last number decides: "0;31" gives 31, "0" gives 0.
            return {Kind::colour, whole, numbers.back()};
        default:
            break;
    }
    return {Kind::other, whole};
}

}  // namespace

std::vector<OutputPiece> split_output(std::string_view output) {
    using Kind = OutputPiece::Kind;
    std::vector<OutputPiece> pieces;
    std::size_t at = 0;
    while (at < output.size()) {
        if (output[at] != ESC) {
            const std::size_t end = std::min(output.find(ESC, at), output.size());
            pieces.push_back({Kind::text, output.substr(at, end - at)});
            at = end;
            continue;
        }
        const std::size_t start = at;
        if (output.substr(at, 2) == "\x1b[") {
            // Stops at the first byte outside 0x20 to 0x3F, which is taken as the final byte.
            std::size_t end = at + 2;
            while (end < output.size() && output[end] >= 0x20 && output[end] <= 0x3F) ++end;
            if (end == output.size()) {
                pieces.push_back({Kind::other, output.substr(start)});
                break;
            }
            pieces.push_back(control_piece(output.substr(start, end + 1 - start),
                                           output.substr(start + 2, end - start - 2), output[end]));
            at = end + 1;
        } else if (output.substr(at, 4) == "\x1b]2;") {
            const std::size_t end = output.find("\x1b\\", at + 4);
            if (end == std::string_view::npos) {
                pieces.push_back({Kind::other, output.substr(start)});
                break;
            }
            pieces.push_back({Kind::title, output.substr(at + 4, end - at - 4)});
            at = end + 2;
        } else {
            // Takes the ESC alone, so the loop moves on and the bytes after it become text.
            pieces.push_back({Kind::other, output.substr(at, 1)});
            ++at;
        }
    }
    return pieces;
}

}  // namespace platform
