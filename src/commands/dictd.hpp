// dictd dictionaries: a .index of headwords with the base64 offset and length of each
// definition, and the definitions in a .dict file or its dictzip (gzip) form .dict.dz.
// Definitions are UTF-8 text in the layout of the FreeDict English-Polish dictionary:
//
//     house
//     I.  <N> 1.  budynek, dom
//      2.  [książek]  wydawnictwo
//      5.  be housed (be V: :housed)
//      - mieszkać
//     II.  <V Phras>house up   ...
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "commands/entry_cells.hpp"

namespace commands {

// A number written in dictd's base64 digits (A-Z a-z 0-9 + /, most significant first);
// nothing for an empty text, a foreign digit or a number past 2^48.
std::optional<std::uint64_t> dictd_number(std::string_view digits);

struct DictdDefinition {
    std::string key;   // the index's headword
    std::string text;  // the definition, UTF-8
};

// The definitions of the dictionary whose index is at `index_path` (code page 852, ending in
// ".index"), in index order, without the dictionary's own "00database..." entries. Or why
// it cannot be read (Polish, UTF-8).
std::variant<std::vector<DictdDefinition>, std::string> read_dictd(std::string_view index_path);

// The headword of a definition as its first line writes it ("make-up", "Mr."): of the
// variants listed there, the one the index key stands for, else the first; the key itself
// when the line names none.
std::string dictd_headword(std::string_view definition, std::string_view key);

// The Polish translations of a definition, in order, as written (UTF-8): without the
// headword line, pronunciation, part-of-speech tags, sense numbers and letters, bracketed
// glosses, examples, phrases with their translations, compound and phrasal sub-entries and
// cross references.
std::vector<std::string> dictd_translations(std::string_view definition);

struct DictdEntries {
    std::vector<NewEntry> entries;
    std::size_t skipped = 0;  // headwords left without an entry
};

// One entry per headword, headwords equal ignoring case merged, in index order: meanings
// typed as the add screen would store them, deduplicated, those over 31 characters or with a
// character the editor does not take dropped, as many as fit 254 characters. A headword that
// keeps no meaning, or that cannot be an English word itself, is skipped and counted.
DictdEntries dictd_entries(const std::vector<DictdDefinition>& definitions);

}  // namespace commands
