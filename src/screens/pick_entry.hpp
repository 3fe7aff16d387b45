// How the quiz draws the entry it asks at random: every entry equally likely, however large
// the dictionary. (In file order it walks with next_entry_start.)
#pragma once

#include <cstdint>
#include <optional>

#include "storage/entry_index.hpp"

// A number from 0 to count - 1 (count at least 1), each equally likely, drawn from std::rand.
// Counts beyond one draw's range are covered by further draws.
std::uint64_t uniform_index(std::uint64_t count);

// The record start of an entry drawn at random from all entries of the indexed dictionary
// `file`, each equally likely; nothing when no entry begins in it.
std::optional<std::uint64_t> random_entry(const EntryIndex& index, platform::File& file);
