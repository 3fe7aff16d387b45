// Fitting FSRS-6's 21 weights to a learner's own answers, as the published optimiser (fsrs-rs)
// fits them, and measuring how well weights predict recall.
//
// What is predicted: every answer given a learner's day or more after the card's answer before
// it ("a review scored"), recalled unless rated Again, with the chance the memory model gives
// from the card's answers before it; answers on the same day move the memory as FSRS-6 moves
// it (its same-day terms), but are not scored. The fit, as the reference's:
//   - the first stabilities w0..w3 start from a search, for each first rating, for the
//     stability whose forgetting curve best fits the card's first scored reviews (of the usual
//     cards: see usual_cards in first_stabilities.cpp); the other weights start from the defaults;
//   - Adam (learning rate 0.04, cosine annealing to 0) over 5 passes in batches of about 512
//     reviews scored (whole cards, shuffled by a fixed seed) minimises the log loss of the
//     batch's reviews, each weighted by its recency (0.25 for the oldest review to 1 for the
//     newest, rising as the cube), plus the squared distance of each weight from its start in
//     units of its spread over many learners, in the batch's share of the reviews: a small
//     log keeps its weights near the start;
//   - after every step each weight is held within FSRS-6's published bounds; the pass with the
//     lowest whole loss gives the weights, w0..w3 put in the order of their ratings.
// Where the reference learns only from its usual cards, this learns from every card: a log
// holds answers alone (nothing rescheduled by hand), and the fit is measured on every card.
// The derivatives come from the memory model itself (memory_model.hpp), run on numbers that
// carry them: nothing of the model is written twice. Everything is deterministic.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "learning/cards.hpp"
#include "learning/fsrs.hpp"

namespace learning {

// One answer as the optimiser sees it.
struct TrainingAnswer {
    Rating rating = Rating::good;
    std::int32_t elapsed_days = 0;  // learner's days since the card's answer before; 0 first
    float weight = 0.0f;            // when scored: its recency weight, from 0.25 for the oldest
                                    // to 1 for the newest, rising as the cube; 0 when not
};

// Whether an answer was recalled: rated anything but Again.
inline bool recalled(const TrainingAnswer& answer) {
    return answer.rating != Rating::again;
}

// The answers of every card, each card's in time order.
struct TrainingSet {
    std::vector<TrainingAnswer> answers;
    std::vector<std::uint32_t> card_starts;  // card i: answers[card_starts[i], card_starts[i+1])
    std::uint64_t answers_read = 0;          // answers in the histories, before any was left out
    std::uint64_t scored = 0;                // answers scored
};

// A card's answers past this many are left out (as the reference does): they would make one
// card's answers a batch of their own.
inline constexpr std::size_t longest_card = 1024;

// The answers of the histories' cards (of one dictionary, or several), the learner's days
// told by `utc_offset`.
TrainingSet training_set(std::span<const History> histories, const UtcOffset& utc_offset);

// How well weights predict the reviews scored of a set: the mean log loss, and RMSE(bins) as
// the open spaced-repetition benchmark defines it: the reviews are put into bins by their
// days since the answer before (in steps of x3.62), the number of the card's reviews scored
// so far (x1.89) and its lapses on reviews scored before (x1.73); the root of the mean, over
// the reviews, of the squared difference between the mean predicted and the share recalled
// of the review's bin. Either counts every review once, or by its recency weight (as the
// reference reports them).
struct Evaluation {
    double log_loss = 0.0;
    double rmse_bins = 0.0;
};
Evaluation evaluate(const TrainingSet& set, const Weights& w, bool recency_weighted = false);

// The recency-weighted log loss of the reviews of some of set's cards, summed, and its
// gradient with respect to w: what each step of the fit follows.
struct LossGradient {
    double loss = 0.0;
    std::array<double, weight_count> gradient{};
};
LossGradient loss_gradient(const TrainingSet& set, std::span<const std::uint32_t> cards,
                           const Weights& w);

// The least reviews scored that a fit needs: with fewer, the defaults stay.
inline constexpr std::uint64_t minimum_reviews = 400;

struct Fit {
    enum class Outcome {
        fitted,
        too_few_reviews,  // fewer than minimum_reviews scored: the defaults stay
        no_better,        // the fitted weights predict no better than the defaults, which stay
    };
    Outcome outcome = Outcome::too_few_reviews;
    Weights weights = default_weights;  // the fitted weights, or the defaults
    std::uint64_t answers = 0;          // answers in the histories
    std::uint64_t scored = 0;           // reviews scored
    Evaluation with_defaults;           // of the defaults, on the reviews scored
    Evaluation fitted;                  // of the fitted weights (when fitted or no better)
};
Fit fit_weights(const TrainingSet& set);

}  // namespace learning
