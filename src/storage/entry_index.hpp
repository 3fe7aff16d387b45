// The record starts of all entries of a dictionary, found once by counting 0x00 bytes (as
// entry_starts does) and kept in 4 bytes an entry, so that a quiz session draws each
// question's entry without reading the file again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/files.hpp"

class EntryIndex {
  public:
    EntryIndex() = default;
    EntryIndex(const EntryIndex&) = delete;
    EntryIndex& operator=(const EntryIndex&) = delete;

    // Indexes the open file from its start, in one pass; the read position is not used.
    void build(platform::File& file);

    // How many entries begin in the file.
    std::uint64_t size() const { return count_; }
    // The record start of entry `index` (from 0, in file order).
    std::uint64_t start(std::uint64_t index) const;

    // The steps of build, open to tests (which can give bytes at any offset, past 4 GiB
    // too). After `clear`, `scan` takes the file's bytes from `offset` on, every byte once,
    // in file order and less than 4 GiB at a time; `expected_end` (the file's size when the
    // scan began) only guides how much room is taken. `finish` drops an entry that would
    // begin at the file's end `end` and gives back the room no start needs.
    void clear();
    void scan(std::uint64_t offset, const char* bytes, std::size_t count,
              std::uint64_t expected_end);
    void finish(std::uint64_t end);

  private:
    // Room for the starts `count` more bytes can give, and for the spare ones written
    // behind the last.
    void make_room(std::uint64_t bytes_done, std::size_t count, std::uint64_t expected_end);
    void resize_low(std::size_t capacity);
    // Notes where the starts from low_[first_new] on, found in bytes from `offset` on, step
    // past a multiple of 4 GiB.
    void note_high_parts(std::size_t first_new, std::uint64_t offset);

    struct Free {
        void operator()(std::uint32_t* block) const { std::free(block); }
    };

    // The starts' low 32 bits: count_ of them in room for capacity_. The room grows by
    // realloc, which moves a large block without copying it. As the starts grow, their
    // high parts are told by the indexes where they step up: high_steps_[h] is the first
    // entry that starts at (h + 1) * 4 GiB or later. A file under 4 GiB has none.
    std::unique_ptr<std::uint32_t[], Free> low_;
    std::size_t count_ = 0;
    std::size_t capacity_ = 0;
    std::vector<std::uint64_t> high_steps_;
    std::uint64_t odd_ = 0;  // all ones while an odd number of 0x00 bytes lies in front
};

namespace entry_index_detail {
// Starts written in one go for a 64-byte chunk; more take another round.
inline constexpr int starts_per_round = 4;

// Writes from `out` on the starts of the entries that begin in the `chunks` 64-byte chunks
// at `bytes` (one behind each 0x00 that makes the count even; the start behind the first
// byte is `first_start`, the starts' low 32 bits), and returns the place behind the last.
// Up to starts_per_round spare starts are written behind it. `odd` is all ones while the
// count in front of the chunks is odd, and is left so for the count behind them. Plain
// word operations, and the same faster where the processor has the instructions for it
// (both are tested).
std::uint32_t* chunk_starts_plain(const char* bytes, std::size_t chunks, std::uint32_t first_start,
                                  std::uint64_t& odd, std::uint32_t* out);
std::uint32_t* chunk_starts_fast(const char* bytes, std::size_t chunks, std::uint32_t first_start,
                                 std::uint64_t& odd, std::uint32_t* out);
bool fast_chunk_starts_available();
}  // namespace entry_index_detail
