// The record starts of all entries of a dictionary, found once by counting 0x00 bytes (as
// entry_starts does) and kept in 4 bytes an entry, so that a quiz session draws each
// question's entry without reading the file again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/files.hpp"

class EntryIndex {
  public:
    // Indexes the open file from its start, in one pass; the read position is not used.
    void build(platform::File& file);

    // How many entries begin in the file.
    std::uint64_t size() const { return low_.size(); }
    // The record start of entry `index` (from 0, in file order).
    std::uint64_t start(std::uint64_t index) const;

  private:
    void add(std::uint64_t start);

    // The starts' low 32 bits. As the starts grow, their high parts are told by the indexes
    // where they step up: high_steps_[h] is the first entry that starts at (h + 1) * 4 GiB
    // or later. A file under 4 GiB has none.
    std::vector<std::uint32_t> low_;
    std::vector<std::uint64_t> high_steps_;
};
