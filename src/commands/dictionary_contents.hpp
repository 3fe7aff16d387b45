// A dictionary file read whole, as the companion commands read one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/dictionary_file.hpp"

namespace commands {

// A dictionary file read whole.
struct Contents {
    bool exists = false;
    std::string bytes;
    std::vector<DictionaryEntry> entries;  // the well-formed entries in front of any damage
    std::optional<std::uint64_t> damage;   // where the damage starts
    std::string damage_reason;             // Polish, UTF-8
};

// Reads a dictionary the way the listing walks it. An empty file is a dictionary without
// entries; a short or wrong header is damage at offset 0.
Contents read_dictionary(std::string_view path);

}  // namespace commands
