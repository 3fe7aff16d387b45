// The reference files of tests/learning/, made by tools/fsrs-reference/: the synthetic learners
// of fit.mjs and what the published optimiser made of them, and the traces of generate.mjs, as
// the tests and the benchmarks read them. A fixture that cannot be read
// throws std::runtime_error.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "learning/cards.hpp"
#include "learning/fsrs.hpp"

namespace test {

// When the learners' histories begin: 2024-01-01 00:00 UTC. Their clock is UTC.
inline constexpr std::int64_t fit_start_ms = 1'704'067'200'000;

// tests/learning/<name>, where the committed reference files are.
std::filesystem::path fixture_path(const std::string& name);

// The TAB-separated rows of tests/learning/<name>, its comments and its header left out.
std::vector<std::vector<std::string>> fixture_rows(const std::string& name);

// The answers of the learner `name` (fsrs_fit_<name>.tsv) to dictionary `dictionary`, card n
// being the English word "w<n>".
learning::History fit_history(const std::string& name, const std::string& dictionary = "A");

struct ReferenceFit {
    std::string learner;
    std::uint64_t answers = 0;
    std::uint64_t reviews = 0;      // reviews scored
    double fit_ms = 0;              // the reference's time
    double default_log_loss = 0;    // over every review scored, by ts-fsrs
    double reference_log_loss = 0;  // of the reference's weights, the same way
    learning::Weights weights{};    // the reference's
};

// Each learner's row of fsrs_fit_reference.tsv.
std::vector<ReferenceFit> reference_fits();

}  // namespace test
