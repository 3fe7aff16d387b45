// Where the fit of the weights starts: the first stabilities (w0..w3) that a learner's first
// scored reviews suggest, searched as the published optimiser searches them.
#pragma once

#include <array>

#include "learning/optimizer.hpp"

namespace learning {

struct FirstStabilities {
    std::array<double, 4> stability{};
    std::array<double, 4> counts{};  // first scored reviews by the first rating
};

// The first stabilities that the reviews of the usual cards suggest (see usual_cards in
// first_stabilities.cpp).
FirstStabilities first_stabilities(const TrainingSet& set);

// The first stabilities of the ratings that have first reviews (`have`), put in order of the
// ratings (where two disagree, the one with more reviews wins), and those of the others
// filled in from them by the relations the reference draws between the four:
//   ln s2 = a ln s1 + (1 - a) ln s3 and ln s3 = (1 - b) ln s2 + b ln s4 (a = 0.41, b = 0.54);
// with a single rating known, the defaults scaled to it.
std::array<double, 4> ordered_and_filled(std::array<double, 4> s,
                                         const std::array<double, 4>& counts);

}  // namespace learning
