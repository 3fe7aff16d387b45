#include "storage/entry_index.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
// The faster scan is chosen while the program runs, by what the processor can do. Not in
// Windows builds: MinGW does not keep the stack aligned for 32-byte vectors.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#define TRELVIK_FAST_CHUNK_STARTS 1
#endif

#include "storage/dictionary_file.hpp"
#include "storage/zero_mask.hpp"

namespace {

constexpr std::size_t block_size = 64 * 1024;

// Bit i set when bits 0 to i of `mask` hold an odd number of ones.
std::uint64_t prefix_parity(std::uint64_t mask) {
    for (int shift = 1; shift < 64; shift *= 2) mask ^= mask << shift;
    return mask;
}

// How many bits of `mask` are set, in a few word operations (without a bit-count
// instruction std::popcount is a function call).
int bit_count(std::uint64_t mask) {
    mask -= (mask >> 1) & 0x5555555555555555ull;
    mask = (mask & 0x3333333333333333ull) + ((mask >> 2) & 0x3333333333333333ull);
    mask = (mask + (mask >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((mask * 0x0101010101010101ull) >> 56);
}

// Whether the count of 0x00 bytes behind a chunk is odd (all ones) or even, from the
// chunk's prefix parity with the count in front of it taken in.
std::uint64_t odd_behind(std::uint64_t parity) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(parity) >> 63);
}

// Writes `base` + the place of each of the `found` bits of `starts` from `out` on and
// returns the place behind them. No branch for each start: a round of starts_per_round,
// spare ones past the last too (the top bit keeps countr_zero off a word without bits),
// and another round only when a chunk holds more.
[[gnu::always_inline]] inline std::uint32_t* write_starts(std::uint64_t starts, int found,
                                                          std::uint32_t base, std::uint32_t* out) {
    using entry_index_detail::starts_per_round;
    constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
    int written = 0;
    do {
        for (int k = 0; k < starts_per_round; ++k) {
            out[written + k] =
                base + static_cast<std::uint32_t>(std::countr_zero(starts | top_bit));
            starts &= starts - 1;
        }
        written += starts_per_round;
    } while (written < found);
    return out + found;
}

}  // namespace

namespace entry_index_detail {

std::uint32_t* chunk_starts_plain(const char* bytes, std::size_t chunks, std::uint32_t first_start,
                                  std::uint64_t& odd, std::uint32_t* out) {
    std::uint64_t odd_now = odd;  // kept in a register, not in the caller's memory
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const std::uint64_t zeros = zero_mask_of_64(bytes + 64 * chunk);
        const std::uint64_t parity = prefix_parity(zeros) ^ odd_now;
        odd_now = odd_behind(parity);
        const std::uint64_t starts = zeros & ~parity;
        out = write_starts(starts, bit_count(starts),
                           first_start + static_cast<std::uint32_t>(64 * chunk), out);
    }
    odd = odd_now;
    return out;
}

#if TRELVIK_FAST_CHUNK_STARTS
// The same with instructions that most x86 processors of the last ten years have: 32-byte
// compares, a carry-less multiplication (by all ones it gives the prefix parity), a bit
// count and bit scans.
__attribute__((target("avx2,pclmul,popcnt,bmi"))) std::uint32_t* chunk_starts_fast(
    const char* bytes, std::size_t chunks, std::uint32_t first_start, std::uint64_t& odd,
    std::uint32_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i all_ones = _mm_set1_epi32(-1);
    std::uint64_t odd_now = odd;
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
        const auto* at = reinterpret_cast<const __m256i*>(bytes + 64 * chunk);
        const auto low = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at), zero)));
        const auto high = static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_loadu_si256(at + 1), zero)));
        const std::uint64_t zeros = std::uint64_t{high} << 32 | low;
        const __m128i parities =
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(zeros)), all_ones, 0);
        const std::uint64_t parity =
            static_cast<std::uint64_t>(_mm_cvtsi128_si64(parities)) ^ odd_now;
        odd_now = odd_behind(parity);
        const std::uint64_t starts = zeros & ~parity;
        out = write_starts(starts, static_cast<int>(_mm_popcnt_u64(starts)),
                           first_start + static_cast<std::uint32_t>(64 * chunk), out);
    }
    odd = odd_now;
    return out;
}

bool fast_chunk_starts_available() {
    static const bool available = __builtin_cpu_supports("avx2") &&
                                  __builtin_cpu_supports("pclmul") &&
                                  __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi");
    return available;
}
#else
std::uint32_t* chunk_starts_fast(const char* bytes, std::size_t chunks, std::uint32_t first_start,
                                 std::uint64_t& odd, std::uint32_t* out) {
    return chunk_starts_plain(bytes, chunks, first_start, odd, out);
}

bool fast_chunk_starts_available() {
    return false;
}
#endif

}  // namespace entry_index_detail

void EntryIndex::clear() {
    count_ = 0;
    high_steps_.clear();
    odd_ = 0;
}

void EntryIndex::resize_low(std::size_t capacity) {
    if (capacity == 0) {
        low_.reset();
        capacity_ = 0;
        return;
    }
    void* moved = std::realloc(low_.get(), capacity * sizeof(std::uint32_t));
    if (moved == nullptr) throw std::bad_alloc();
    // realloc has freed the old block or kept it as the new one: only the pointer moves on.
    static_cast<void>(low_.release());
    low_.reset(static_cast<std::uint32_t*>(moved));
    capacity_ = capacity;
}

void EntryIndex::make_room(std::uint64_t bytes_done, std::size_t count,
                           std::uint64_t expected_end) {
    // At most one start for every two bytes, one more when the count in front is odd, and
    // the spare ones written behind the last.
    const std::size_t needed = count_ + count / 2 + 1 + entry_index_detail::starts_per_round;
    if (needed <= capacity_) return;
    std::size_t wanted = std::max(needed, capacity_ + capacity_ / 2);
    if (bytes_done > 0 && expected_end > bytes_done) {
        // As many again as the bytes done suggest for the rest, and a little over, so that
        // a dictionary is mostly indexed in the room taken once.
        const double rest = static_cast<double>(count_) *
                            static_cast<double>(expected_end - bytes_done) /
                            static_cast<double>(bytes_done);
        const double estimate = static_cast<double>(needed) + rest * 1.0625;
        if (estimate < static_cast<double>(expected_end))
            wanted = std::max(wanted, static_cast<std::size_t>(estimate));
    }
    resize_low(wanted);
}

void EntryIndex::note_high_parts(std::size_t first_new, std::uint64_t offset) {
    // The new starts lie from offset + 1 on, within less than 4 GiB: a low part below that
    // of offset + 1 has stepped up once.
    const std::uint64_t first = offset + 1;
    for (std::size_t i = first_new; i < count_; ++i) {
        std::uint64_t start = (first & ~std::uint64_t{0xFFFFFFFF}) | low_[i];
        if (low_[i] < static_cast<std::uint32_t>(first)) start += std::uint64_t{1} << 32;
        while (start >> 32 > high_steps_.size()) high_steps_.push_back(i);
    }
}

void EntryIndex::scan(std::uint64_t offset, const char* bytes, std::size_t count,
                      std::uint64_t expected_end) {
    make_room(offset, count, expected_end);
    const std::size_t first_new = count_;
    std::uint32_t* out = low_.get() + count_;
    const auto chunk_starts = entry_index_detail::fast_chunk_starts_available()
                                  ? entry_index_detail::chunk_starts_fast
                                  : entry_index_detail::chunk_starts_plain;
    // The start behind byte i of a chunk is its offset + i + 1, kept in the low 32 bits.
    std::uint64_t odd = odd_;
    const std::size_t whole = count / 64;
    out = chunk_starts(bytes, whole, static_cast<std::uint32_t>(offset + 1), odd, out);
    if (const std::size_t rest = count % 64; rest > 0) {
        // The last bytes, made up to a chunk with bytes that are no 0x00.
        char tail[64];
        std::memset(tail, 1, sizeof tail);
        std::memcpy(tail, bytes + 64 * whole, rest);
        out = chunk_starts(tail, 1, static_cast<std::uint32_t>(offset + 64 * whole + 1), odd, out);
    }
    odd_ = odd;
    count_ = static_cast<std::size_t>(out - low_.get());
    if ((offset + count) >> 32 > high_steps_.size()) [[unlikely]]
        note_high_parts(first_new, offset);
}

void EntryIndex::finish(std::uint64_t end) {
    if (count_ > 0 && start(count_ - 1) == end) --count_;
    resize_low(count_);
}

void EntryIndex::build(platform::File& file) {
    clear();
    const std::uint64_t size = fsize(file);
    // A block the kernel copies into and the scan reads while it stays in the cache.
    std::vector<char> block(block_size);
    for (std::uint64_t offset = 0; offset < size;) {
        std::size_t got = file.read_at(offset, block.data(), block.size());
        if (got == 0) break;
        // Bytes that the file gained since its size was taken begin no entry.
        got = static_cast<std::size_t>(std::min<std::uint64_t>(got, size - offset));
        scan(offset, block.data(), got, size);
        offset += got;
    }
    // An entry begins behind every 0x00 that makes the count even, unless the file ends there.
    finish(size);
}

std::uint64_t EntryIndex::start(std::uint64_t index) const {
    const auto high = static_cast<std::uint64_t>(
        std::upper_bound(high_steps_.begin(), high_steps_.end(), index) - high_steps_.begin());
    return high << 32 | low_[static_cast<std::size_t>(index)];
}
