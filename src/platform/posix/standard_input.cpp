/*
 * Collects all of standard input in 64 KiB pieces; a read error gives nothing, while empty input
 * gives an empty string.
 */
#include "platform/standard_input.hpp"

#include <cstdio>

namespace platform {

std::optional<std::string> read_standard_input() {
    std::string content;
    char chunk[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stdin);
        content.append(chunk, got);
        // fread comes back short only at the end or on an error, which ferror tells apart below.
        if (got < sizeof chunk) break;
    }
    if (std::ferror(stdin)) return std::nullopt;
    return content;
}

}  // namespace platform
