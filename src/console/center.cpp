#include "console/center.hpp"

#include <cstring>
#include <string>

#include "platform/console.hpp"

void center(const char* text) {
    constexpr std::size_t width = 80;
    const std::size_t length = std::strlen(text);
    const std::size_t blanks = length < width ? (width - length) / 2 : 0;
    platform::print(std::string(blanks, ' ') + text);
}
