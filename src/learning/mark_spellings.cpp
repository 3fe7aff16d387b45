#include "learning/mark_spellings.hpp"

#include <algorithm>
#include <iterator>

#include "console/letters.hpp"
#include "platform/cp852.hpp"

namespace learning {
namespace {

// The letters that take a Polish mark, and what they become (z two ways).
constexpr struct {
    char plain;
    const char* marked;
} markable[] = {
    {'a', "ą"_cp852}, {'c', "ć"_cp852}, {'e', "ę"_cp852}, {'l', "ł"_cp852},
    {'n', "ń"_cp852}, {'o', "ó"_cp852}, {'s', "ś"_cp852}, {'z', "źż"_cp852},
};
// At most this many letters of a word typed without marks are given them in the search for
// the form it stands for, and this many tries made.
constexpr int most_marks_given = 2;
constexpr std::size_t most_tries = 32;

}  // namespace

std::vector<std::string> spellings_with_marks(const std::string& typed, const std::string& meant) {
    std::vector<std::string> tries{typed};
    std::string restored = typed;
    std::size_t agree = 0;
    while (agree < typed.size() && agree < meant.size() &&
           without_mark(typed[agree]) == without_mark(meant[agree])) {
        restored[agree] = meant[agree];
        ++agree;
    }
    if (restored != typed) tries.push_back(restored);
    std::vector<std::size_t> places;  // the letters that may take a mark, from the end
    for (std::size_t i = restored.size(); i-- > agree;) {
        if (std::any_of(std::begin(markable), std::end(markable),
                        [&](const auto& m) { return m.plain == restored[i]; })) {
            places.push_back(i);
        }
    }
    const auto give_marks = [&](auto& self, const std::string& word, std::size_t from,
                                int left) -> void {
        for (std::size_t p = from; p < places.size() && tries.size() < most_tries; ++p) {
            for (const auto& m : markable) {
                if (m.plain != word[places[p]]) continue;
                for (const char* mark = m.marked; *mark != '\0'; ++mark) {
                    std::string marked = word;
                    marked[places[p]] = *mark;
                    if (tries.size() < most_tries) tries.push_back(marked);
                    if (left > 1) self(self, marked, p + 1, left - 1);
                }
            }
        }
    };
    give_marks(give_marks, restored, 0, most_marks_given);
    return tries;
}

}  // namespace learning
