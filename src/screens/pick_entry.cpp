#include "screens/pick_entry.hpp"

#include <cstdlib>

std::uint64_t uniform_index(std::uint64_t count) {
    constexpr std::uint64_t range = std::uint64_t{RAND_MAX} + 1;
    if (count <= range) {
        // The top `range % count` values would favour the low numbers: they are drawn again.
        const std::uint64_t limit = range - range % count;
        for (;;) {
            const auto value = static_cast<std::uint64_t>(std::rand());
            if (value < limit) return value % count;
        }
    }
    // A uniform high part and one draw as the low part cover a whole number of ranges; a
    // value past count is drawn again (at most half of them).
    const std::uint64_t high_parts = (count - 1) / range + 1;
    for (;;) {
        const std::uint64_t value =
            uniform_index(high_parts) * range + static_cast<std::uint64_t>(std::rand());
        if (value < count) return value;
    }
}

std::optional<std::uint64_t> random_entry(const EntryIndex& index, platform::File& file) {
    if (index.size() == 0) return std::nullopt;
    return index.start(uniform_index(index.size()), file);
}
