// Numbers drawn from a seed, the same on every system and in every run (splitmix64): the fuzz
// of intervals, the order of the cards in each pass of a fit, the paths of a retention's
// outlook.
#pragma once

#include <cstdint>

namespace learning {

class SeededDraws {
  public:
    explicit SeededDraws(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // A number in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  private:
    std::uint64_t state_;
};

}  // namespace learning
