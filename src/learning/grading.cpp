#include "learning/grading.hpp"

#include <algorithm>

#include "console/letters.hpp"

namespace learning {
namespace {

// The table of edit distances between the first i letters of `a` and the first j of `b`
// (optimal string alignment: insertions, deletions, substitutions and swaps of neighbours).
class EditTable {
  public:
    EditTable(std::string_view a, std::string_view b)
        : a_(a), b_(b), columns_(b.size() + 1), cells_((a.size() + 1) * columns_) {
        for (std::size_t i = 0; i <= a.size(); ++i) at(i, 0) = i;
        for (std::size_t j = 0; j <= b.size(); ++j) at(0, j) = j;
        for (std::size_t i = 1; i <= a.size(); ++i) {
            for (std::size_t j = 1; j <= b.size(); ++j) {
                std::size_t best = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1,
                                             at(i - 1, j - 1) + (matches(i, j) ? 0 : 1)});
                if (swapped(i, j)) best = std::min(best, at(i - 2, j - 2) + 1);
                at(i, j) = best;
            }
        }
    }

    std::size_t at(std::size_t i, std::size_t j) const { return cells_[i * columns_ + j]; }
    std::size_t& at(std::size_t i, std::size_t j) { return cells_[i * columns_ + j]; }

    // Letter i of `a` and letter j of `b` (counted from 1) are the same.
    bool matches(std::size_t i, std::size_t j) const { return same_letter(a_[i - 1], b_[j - 1]); }
    // The two letters of `a` up to i are those of `b` up to j, swapped (and not the same).
    bool swapped(std::size_t i, std::size_t j) const {
        return i > 1 && j > 1 && same_letter(a_[i - 1], b_[j - 2]) &&
               same_letter(a_[i - 2], b_[j - 1]) && !matches(i, j);
    }

  private:
    std::string_view a_;
    std::string_view b_;
    std::size_t columns_;
    std::vector<std::size_t> cells_;
};

}  // namespace

std::string without_marks(std::string_view text) {
    std::string plain(text);
    for (char& letter : plain) letter = without_mark(letter);
    return plain;
}

std::size_t edit_distance(std::string_view a, std::string_view b) {
    return EditTable(a, b).at(a.size(), b.size());
}

bool marks_left_out(std::string_view typed, std::string_view accepted) {
    return typed.size() == accepted.size() &&
           std::equal(typed.begin(), typed.end(), accepted.begin(),
                      [](char a, char b) { return same_letter(without_mark(a), without_mark(b)); });
}

bool slip_of_letters(std::string_view typed, std::string_view accepted) {
    constexpr std::size_t shortest = 4;
    constexpr std::size_t long_answer = 10;
    if (accepted.size() < shortest) return false;
    const std::size_t allowed = accepted.size() >= long_answer ? 2 : 1;
    return edit_distance(without_marks(typed), without_marks(accepted)) <= allowed;
}

bool almost(std::string_view typed, std::string_view accepted) {
    return marks_left_out(typed, accepted) || slip_of_letters(typed, accepted);
}

std::vector<bool> differing_letters(std::string_view typed, std::string_view accepted) {
    std::vector<bool> marked(accepted.size(), false);
    const EditTable table(typed, accepted);
    // Back along one shortest edit, from the whole texts to none.
    std::size_t i = typed.size();
    std::size_t j = accepted.size();
    const auto mark_near = [&](std::size_t place) {
        if (!marked.empty()) marked[std::min(place, marked.size() - 1)] = true;
    };
    while (i > 0 || j > 0) {
        const std::size_t here = table.at(i, j);
        if (i > 0 && j > 0 && table.matches(i, j) && table.at(i - 1, j - 1) == here) {
            --i, --j;
        } else if (i > 0 && j > 0 && table.at(i - 1, j - 1) + 1 == here) {
            marked[j - 1] = true;  // changed
            --i, --j;
        } else if (table.swapped(i, j) && table.at(i - 2, j - 2) + 1 == here) {
            marked[j - 1] = marked[j - 2] = true;
            i -= 2, j -= 2;
        } else if (j > 0 && table.at(i, j - 1) + 1 == here) {
            marked[j - 1] = true;  // left out of what was typed
            --j;
        } else {
            mark_near(j);  // typed in addition: the letter behind the place, or the last
            --i;
        }
    }
    return marked;
}

}  // namespace learning
