/*
 * Reads the tab-separated reference files into the values the tests use. fixture_rows turns a file
 * into rows of text cells, and both fit_history and reference_fits build on it, converting the
 * cells by position. The folder is worked out once, during static initialisation, and each path is
 * built from it.
 */
#include "learning/fit_fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {
namespace {

// Where the fixtures are: beside this file, a relative path made absolute as the program
// starts, before a test or a benchmark moves to a folder of its own.
const std::filesystem::path folder = [] {
    const std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
    return here.has_root_directory() ? here : std::filesystem::absolute(here);
}();

learning::Weights weights_of(const std::string& text) {
    // Starts at all zeros, so the count check below is what keeps a short list from passing as
    // weights that end in zeros.
    learning::Weights w{};
    std::istringstream numbers(text);
    std::string number;
    std::size_t i = 0;
    while (std::getline(numbers, number, ',') && i < w.size()) w[i++] = std::stod(number);
    if (i != w.size()) throw std::runtime_error("not 21 weights: " + text);
    return w;
}

}  // namespace

std::filesystem::path fixture_path(const std::string& name) {
    return folder / name;
}

std::vector<std::vector<std::string>> fixture_rows(const std::string& name) {
    std::ifstream in(fixture_path(name));
    if (!in) throw std::runtime_error("cannot open " + fixture_path(name).string());
    std::vector<std::vector<std::string>> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        // Skipped before the header test, so comments and blank lines may stand above the header
        // without being taken for it.
        if (line.empty() || line[0] == '#') continue;
        if (header) {
            header = false;
            continue;
        }
        std::vector<std::string> cells;
        // An empty cell between two tabs is kept, but a tab at the very end of a line adds no
        // cell.
        std::istringstream fields(line);
        std::string cell;
        while (std::getline(fields, cell, '\t')) cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

learning::History fit_history(const std::string& name, const std::string& dictionary) {
    learning::History history;
    history.dictionary = dictionary;
    std::int64_t time = fit_start_ms;
    for (const auto& row : fixture_rows("fsrs_fit_" + name + ".tsv")) {
        // The first cell is the seconds since the previous answer, so rows must stay in file
        // order: 5 then 10 give 5,000 and 15,000 ms after the start.
        time += std::stoll(row[0]) * 1000;
        const auto card = static_cast<std::uint32_t>(std::stoul(row[1]));
        // Fills every number up to this card, so words and directions stay the same length and the
        // card is a valid index into both: a first row for card 2 adds w0, w1 and w2.
        while (history.words.size() <= card) {
            std::string word(1, 'w');
            word += std::to_string(history.words.size());
            history.words.push_back(std::move(word));
            history.directions.push_back(learning::Direction::english);
        }
        history.answers.push_back({time, card, *learning::rating_from_number(std::stoi(row[2]))});
    }
    return history;
}

std::vector<ReferenceFit> reference_fits() {
    std::vector<ReferenceFit> fits;
    for (const auto& c : fixture_rows("fsrs_fit_reference.tsv")) {
        // Checked first because the cells are then read by fixed index, up to c[10].
        if (c.size() != 12) throw std::runtime_error("a reference row of other than 12 cells");
        fits.push_back({c[0], std::stoull(c[1]), std::stoull(c[2]), std::stod(c[3]),
                        std::stod(c[4]), std::stod(c[5]), weights_of(c[10])});
    }
    return fits;
}

}  // namespace test
